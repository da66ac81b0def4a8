#!/usr/bin/env bash
# A private MariaDB server for the tests and the demo: its own data folder, loopback only, a free
# port, and one account with a generated password (holding every right, with the right to grant
# them, so that tests can make accounts with fewer). It listens on 127.0.0.1 and on 127.0.0.2, a
# second loopback address that tests can count as another machine.
#
#   private-mariadb.sh start <folder> [--tls]
#                                       start (initialising the folder on first use); prints nothing.
#                                       With --tls the server also speaks TLS, with a certificate for
#                                       127.0.0.1 and localhost signed by a CA made for the folder
#                                       (<folder>/tls/ca.pem).
#   private-mariadb.sh stop <folder>    stop it, if running
#   private-mariadb.sh status <folder>  exit 0 when running
#
# <folder>/connection holds host, port, account and password (owner-only), one "key=value" a line.
set -euo pipefail

command=${1:?usage: private-mariadb.sh start|stop|status <folder> [--tls]}
folder=${2:?usage: private-mariadb.sh start|stop|status <folder> [--tls]}
tls=${3:-}
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
data="$folder/data"
socket="$folder/mysqld.sock"
pidfile="$folder/mysqld.pid"
log="$folder/mysqld.log"
account=venlora

# The pid in the pid file, when it is still this folder's server: after a reboot the number may
# belong to an unrelated process, which must never be signalled.
server_pid() {
  local pid
  pid=$(cat "$pidfile" 2>/dev/null) || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  [ -r "/proc/$pid/cmdline" ] || return 1
  tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF -- "--datadir=$data" || return 1
  echo "$pid"
}

running() {
  server_pid >/dev/null
}

make_certificates() {
  local dir="$folder/tls"
  [ -f "$dir/server-cert.pem" ] && return 0
  mkdir -p "$dir"
  (
    cd "$dir"
    umask 077
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Venlora private CA" \
      -keyout ca-key.pem -out ca.pem
    openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout server-key.pem \
      -out server.csr
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >server.ext
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial -days 3650 \
      -extfile server.ext -out server-cert.pem
    chmod 644 ca.pem
  ) >"$folder/tls.log" 2>&1 || {
    cat "$folder/tls.log" >&2
    exit 1
  }
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

client() {
  mariadb --no-defaults --protocol=socket -S "$socket" -u root "$@"
}

start() {
  if running && [ -f "$folder/connection" ]; then
    return 0
  fi
  stop
  local user_args=()
  if [ "$(id -u)" = 0 ]; then
    user_args=(--user=root)
  fi
  local tls_args=()
  if [ "$tls" = --tls ]; then
    make_certificates
    tls_args=(--ssl-ca="$folder/tls/ca.pem" --ssl-cert="$folder/tls/server-cert.pem"
              --ssl-key="$folder/tls/server-key.pem")
  fi
  if [ ! -d "$data/mysql" ]; then
    rm -rf "$data"
    mariadb-install-db --no-defaults --datadir="$data" "${user_args[@]}" \
      --auth-root-authentication-method=socket --skip-test-db >"$folder/install.log" 2>&1 || {
      cat "$folder/install.log" >&2
      exit 1
    }
  fi
  local port attempt
  port=$(sed -n 's/^port=//p' "$folder/connection" 2>/dev/null || true)
  for attempt in $(seq 1 20); do
    if [ -z "$port" ] || port_in_use "$port"; then
      port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
      continue
    fi
    rm -f "$socket"
    mariadbd --no-defaults --datadir="$data" --socket="$socket" --pid-file="$pidfile" \
      --port="$port" --bind-address=127.0.0.1,127.0.0.2 "${user_args[@]}" "${tls_args[@]}" \
      --innodb-buffer-pool-size=64M --innodb-log-file-size=16M \
      --innodb-flush-log-at-trx-commit=0 --skip-innodb-doublewrite --sync-binlog=0 \
      --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
      --max-connections=200 --log-error="$log" >/dev/null 2>&1 &
    local server=$!
    local wait
    for wait in $(seq 1 300); do
      if client -e 'select 1' >/dev/null 2>&1; then
        break
      fi
      if ! kill -0 "$server" 2>/dev/null; then
        break
      fi
      sleep 0.1
    done
    if client -e 'select 1' >/dev/null 2>&1; then
      provision "$port"
      return 0
    fi
    kill "$server" 2>/dev/null || true
    port=""
  done
  echo "private-mariadb: the server did not start; see $log" >&2
  exit 1
}

provision() {
  local port=$1 password
  password=$(sed -n 's/^password=//p' "$folder/connection" 2>/dev/null || true)
  if [ -z "$password" ]; then
    password=$(set +o pipefail; tr -dc 'A-Za-z0-9' </dev/urandom | head -c 16)
  fi
  client <<SQL
CREATE USER IF NOT EXISTS '$account'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER IF NOT EXISTS '$account'@'localhost' IDENTIFIED BY '$password';
ALTER USER '$account'@'127.0.0.1' IDENTIFIED BY '$password';
ALTER USER '$account'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO '$account'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$account'@'localhost' WITH GRANT OPTION;
SQL
  (
    umask 077
    printf 'host=127.0.0.1\nport=%s\naccount=%s\npassword=%s\nsocket=%s\n' \
      "$port" "$account" "$password" "$socket" >"$folder/connection"
  )
}

stop() {
  local pid
  if pid=$(server_pid); then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 300); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if server_pid >/dev/null; then
      kill -9 "$pid" 2>/dev/null || true
    fi
  fi
  rm -f "$pidfile"
}

case "$command" in
  start) start ;;
  stop) stop ;;
  status) running ;;
  *) echo "usage: private-mariadb.sh start|stop|status <folder>" >&2; exit 2 ;;
esac
