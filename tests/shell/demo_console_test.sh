#!/usr/bin/env bash
# demo_console_test.sh <source folder>: while a demo console runs, "venlora.sh demo" says so and
# starts nothing (no build, no servers, no second console).
set -euo pipefail
root=$1
state=$(mktemp -d)
console=
trap '[ -z "$console" ] || kill "$console" 2>/dev/null; rm -rf "$state"' EXIT
mkdir -p "$state/venlora"

# A stand-in for the running console: a process whose program is the demo's console.
(exec -a "$root/build/src/app/venlora" sleep 60) &
console=$!
echo "$console" >"$state/venlora/demo-console.pid"
status=0
output=$(XDG_STATE_HOME="$state" timeout 30 "$root/venlora.sh" demo 2>&1) || status=$?
[ "$status" = 1 ] || { echo "demo ended with status $status: $output" >&2; exit 1; }
grep -q "demo console is already running (process $console)" <<<"$output" ||
  { echo "demo said: $output" >&2; exit 1; }
left=$(ls -A "$state/venlora")
[ "$left" = demo-console.pid ] || { echo "demo started something: $left" >&2; exit 1; }
