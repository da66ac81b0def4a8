#!/usr/bin/env bash
# A pid file left by a server that is gone (after a reboot) may name an unrelated process: stopping
# the server must not signal it.
set -euo pipefail
script=${1:?usage: stale_pid_test.sh <private-mariadb.sh>}
folder=$(mktemp -d)
trap 'kill "$bystander" 2>/dev/null || true; rm -rf "$folder"' EXIT
sleep 60 &
bystander=$!
echo "$bystander" >"$folder/mysqld.pid"
"$script" stop "$folder"
if ! kill -0 "$bystander" 2>/dev/null; then
  echo "the unrelated process $bystander was signalled" >&2
  exit 1
fi
"$script" status "$folder" && { echo "an unrelated process counted as the server" >&2; exit 1; }
echo "1 passed, 0 failed"
