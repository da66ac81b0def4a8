#!/usr/bin/env bash
# A private three-node MariaDB Galera cluster for the tests: a folder per node with its own data,
# loopback only, free ports, and one account with a generated password (holding every right, with
# the right to grant them) that exists on every node. State transfers go by rsync.
#
#   private-galera.sh start <folder>        start the three nodes and wait until they form one
#                                           cluster; does nothing while all three run
#   private-galera.sh stop <folder>         stop every node, whatever its state
#   private-galera.sh status <folder>       exit 0 when all three nodes run
#   private-galera.sh kill <folder> <n>     kill node n at once (SIGKILL), as a crash would
#   private-galera.sh restart <folder> <n>  start node n again and wait until it is synced
#   private-galera.sh isolate <folder> <n>  cut node n off the others (gmcast.isolate) and wait
#                                           until it no longer serves queries (error 1047)
#   private-galera.sh rejoin <folder> <n>   end the isolation and wait until node n is synced
#
# <folder>/connection holds host, port (node 1's), account and password; <folder>/node<n>/connection
# holds the same for node n, with its socket (owner-only files, one "key=value" a line).
#
# A start that finds the cluster not fully running wipes the nodes' data and creates the cluster
# afresh: the tests keep nothing between runs, and a fresh bootstrap never has to work out which
# node stopped last (safe_to_bootstrap), which a killed or isolated node makes uncertain.
set -euo pipefail

usage="usage: private-galera.sh start|stop|status <folder> | kill|restart|isolate|rejoin <folder> <n>"
command=${1:?$usage}
folder=${2:?$usage}
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
account=venlora
nodes=(1 2 3)
provider=/usr/lib/galera/libgalera_smm.so
timeout=120
# The operating-system user the socket accounts answer to (unix_socket authentication): root when
# run as root, else whoever runs the tests.
os_user=$(id -un)

node_dir() { echo "$folder/node$1"; }

# The pid in node n's pid file (server.pid, written here at launch: the server's own mysqld.pid is
# written late and rewritten, emptied first, while the server starts), when it is still that node's
# server: after a reboot the number may belong to an unrelated process, which must never be
# signalled.
node_pid() {
  local dir pid
  dir=$(node_dir "$1")
  pid=$(cat "$dir/server.pid" 2>/dev/null) || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  [ -r "/proc/$pid/cmdline" ] || return 1
  tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF -- "--datadir=$dir/data" || return 1
  echo "$pid"
}

node_running() {
  node_pid "$1" >/dev/null
}

all_running() {
  local n
  for n in "${nodes[@]}"; do
    node_running "$n" || return 1
  done
}

client() { # client <n> <mariadb arguments...>
  local n=$1
  shift
  mariadb --no-defaults --protocol=socket -S "$(node_dir "$n")/mysqld.sock" -u "$os_user" "$@"
}

# status_value <n> <variable>: one global status value of node n, empty when it does not answer.
status_value() {
  client "$1" -N -B -e "SHOW GLOBAL STATUS LIKE '$2'" 2>/dev/null | cut -f2 || true
}

print_logs() {
  local n log
  for n in "${nodes[@]}"; do
    log="$(node_dir "$n")/mysqld.log"
    if [ -f "$log" ]; then
      echo "---- node $n: $log (last 60 lines)" >&2
      tail -n 60 "$log" >&2
    fi
  done
}

fail() {
  echo "private-galera: $*" >&2
  print_logs
  exit 1
}

# wait_for <description> <n> <check command...>: polls the check until it succeeds, for up to the
# timeout; node n must keep running meanwhile.
wait_for() {
  local what=$1 n=$2
  shift 2
  local deadline=$((SECONDS + timeout))
  until "$@"; do
    if ! node_running "$n"; then
      fail "node $n stopped while waiting until $what"
    fi
    if [ $SECONDS -ge $deadline ]; then
      fail "node $n: no $what after ${timeout} s"
    fi
    sleep 0.2
  done
}

is_synced() { [ "$(status_value "$1" wsrep_local_state_comment)" = Synced ]; }
is_ready() { [ "$(status_value "$1" wsrep_ready)" = ON ]; }
is_not_ready() { [ "$(status_value "$1" wsrep_ready)" = OFF ]; }
in_full_cluster() {
  [ "$(status_value "$1" wsrep_cluster_size)" = 3 ] && is_ready "$1" && is_synced "$1"
}

# free_ports <count>: that many distinct free loopback ports, one a line. They are taken below the
# kernel's range for outgoing connections, so that a connection made meanwhile (the nodes connect
# to each other) cannot take a port before its node listens on it.
free_ports() {
  python3 - "$1" <<'PY'
import random, socket, sys
count = int(sys.argv[1])
try:
    with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
        low = int(f.read().split()[0])
except (OSError, ValueError, IndexError):
    low = 32768
top = low - 1 if low > 11000 else 65535
chosen = []
for _ in range(5000):
    if len(chosen) == count:
        break
    port = random.randint(10000, top)
    if port in chosen:
        continue
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", port))
    except OSError:
        continue
    finally:
        s.close()
    chosen.append(port)
print("\n".join(map(str, chosen)))
PY
}

# write_configs: one option file per node, with ports picked now. The nodes keep these ports for as
# long as the cluster lives (a restarted node comes back on its own ports).
write_configs() {
  local ports=() n dir client_port gcomm_port ist_port sst_port cluster=""
  mapfile -t ports < <(free_ports 12)
  [ ${#ports[@]} -eq 12 ] || fail "could not pick free ports"
  for n in "${nodes[@]}"; do
    cluster+="${cluster:+,}127.0.0.1:${ports[$(((n - 1) * 4 + 1))]}"
  done
  for n in "${nodes[@]}"; do
    dir=$(node_dir "$n")
    client_port=${ports[$(((n - 1) * 4))]}
    gcomm_port=${ports[$(((n - 1) * 4 + 1))]}
    ist_port=${ports[$(((n - 1) * 4 + 2))]}
    sst_port=${ports[$(((n - 1) * 4 + 3))]}
    mkdir -p "$dir/data"
    # The SST script reads this file as well (it is handed --defaults-file), so everything the
    # node needs is here rather than on the command line.
    cat >"$dir/my.cnf" <<CNF
[mysqld]
datadir=$dir/data
socket=$dir/mysqld.sock
pid-file=$dir/mysqld.pid
log-error=$dir/mysqld.log
port=$client_port
bind-address=127.0.0.1
innodb_buffer_pool_size=64M
innodb_log_file_size=16M
innodb_flush_log_at_trx_commit=0
skip-innodb-doublewrite
character-set-server=utf8mb4
collation-server=utf8mb4_general_ci
max_connections=200
binlog_format=ROW
default_storage_engine=InnoDB
innodb_autoinc_lock_mode=2
wsrep_on=ON
wsrep_provider=$provider
wsrep_cluster_name=venlora-test-$$
wsrep_cluster_address=gcomm://$cluster
wsrep_node_name=node$n
wsrep_node_address=127.0.0.1
wsrep_node_incoming_address=127.0.0.1:$client_port
wsrep_provider_options="gmcast.listen_addr=tcp://127.0.0.1:$gcomm_port;ist.recv_addr=127.0.0.1:$ist_port;gcache.size=32M"
wsrep_sst_method=rsync
wsrep_sst_receive_address=127.0.0.1:$sst_port
CNF
    printf '%s\n' "$client_port" >"$dir/port"
  done
}

# launch <n> [--wsrep-new-cluster]: starts node n in the background. --datadir is repeated on the
# command line so that node_pid can tell this node's server from any other process.
launch() {
  local n=$1 dir user_args=()
  shift
  dir=$(node_dir "$n")
  if [ "$(id -u)" = 0 ]; then
    user_args=(--user=root)
  fi
  rm -f "$dir/mysqld.sock" "$dir/mysqld.pid" "$dir/server.pid"
  if [ "$(id -u)" = 0 ]; then
    # A joining node receives its data from an rsync daemon that the SST script starts; run by
    # root, rsync switches that daemon to the user "nobody", which must be able to write the data
    # folder. The server itself, as root, still reads and writes everything in it. Done at every
    # start, since the server makes new files as root and a rejoin may need a full transfer.
    chown -R nobody "$dir/data"
  fi
  mariadbd --defaults-file="$dir/my.cnf" --datadir="$dir/data" "${user_args[@]}" "$@" \
    </dev/null >/dev/null 2>&1 &
  # Recorded at once, so that a server that dies while it starts is noticed at once.
  echo $! >"$dir/server.pid"
}

provision() {
  local password port n dir
  password=$(set +o pipefail; tr -dc 'A-Za-z0-9' </dev/urandom | head -c 16)
  # Created on node 1 only: account statements replicate to the other nodes.
  client 1 <<SQL || fail "could not create the account"
CREATE USER IF NOT EXISTS '$account'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER IF NOT EXISTS '$account'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO '$account'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$account'@'localhost' WITH GRANT OPTION;
SQL
  for n in "${nodes[@]}"; do
    dir=$(node_dir "$n")
    wait_for "the account replicated" "$n" account_exists "$n"
    port=$(cat "$dir/port")
    (
      umask 077
      printf 'host=127.0.0.1\nport=%s\naccount=%s\npassword=%s\nsocket=%s\n' \
        "$port" "$account" "$password" "$dir/mysqld.sock" >"$dir/connection"
      if [ "$n" = 1 ]; then
        printf 'host=127.0.0.1\nport=%s\naccount=%s\npassword=%s\n' \
          "$port" "$account" "$password" >"$folder/connection"
      fi
    )
  done
}

account_exists() {
  [ "$(client "$1" -N -B -e "SELECT COUNT(*) FROM mysql.global_priv WHERE User='$account'" \
        2>/dev/null)" = 2 ]
}

start() {
  if all_running && [ -f "$folder/connection" ]; then
    return 0
  fi
  stop
  local n dir
  rm -f "$folder/connection"
  for n in "${nodes[@]}"; do
    rm -rf "$(node_dir "$n")"
  done
  write_configs
  dir=$(node_dir 1)
  local user_args=()
  if [ "$(id -u)" = 0 ]; then
    user_args=(--user=root)
  fi
  # Only node 1 is initialised: the others receive its data by state transfer when they join.
  mariadb-install-db --no-defaults --datadir="$dir/data" "${user_args[@]}" \
    --auth-root-authentication-method=socket --auth-root-socket-user="$os_user" \
    --skip-test-db >"$dir/install.log" 2>&1 || {
    cat "$dir/install.log" >&2
    exit 1
  }
  launch 1 --wsrep-new-cluster
  wait_for "ready" 1 is_ready 1
  # One joiner at a time: a donor serves one state transfer at once, and a second request
  # would only wait and retry.
  for n in 2 3; do
    launch "$n"
    wait_for "synced" "$n" is_synced "$n"
  done
  for n in "${nodes[@]}"; do
    wait_for "a cluster of 3, ready" "$n" in_full_cluster "$n"
  done
  provision
}

stop_node() {
  local n=$1 pid
  if pid=$(node_pid "$n"); then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 300); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if node_pid "$n" >/dev/null; then
      kill -9 "$pid" 2>/dev/null || true
    fi
  fi
  rm -f "$(node_dir "$n")/server.pid"
}

stop() {
  local n pids=()
  # All at once: a node left without the others stops in its own time, and the data is not kept.
  for n in "${nodes[@]}"; do
    stop_node "$n" &
    pids+=($!)
  done
  for n in "${pids[@]}"; do
    wait "$n"
  done
}

node_argument() {
  local n=${1:?$usage}
  [[ "$n" =~ ^[1-3]$ ]] || { echo "private-galera: no node $n (1, 2 or 3)" >&2; exit 2; }
  [ -f "$(node_dir "$n")/my.cnf" ] || { echo "private-galera: no cluster in $folder" >&2; exit 1; }
  echo "$n"
}

kill_node() {
  local n pid
  n=$(node_argument "$1")
  if pid=$(node_pid "$n"); then
    kill -9 "$pid" 2>/dev/null || true
    while kill -0 "$pid" 2>/dev/null; do
      sleep 0.05
    done
  fi
  rm -f "$(node_dir "$n")/server.pid"
}

restart_node() {
  local n
  n=$(node_argument "$1")
  if ! node_running "$n"; then
    # It joins the others by its cluster address: by IST from their cache when it can, else by
    # a full rsync transfer.
    launch "$n"
  fi
  wait_for "synced" "$n" is_synced "$n"
}

isolate_node() {
  local n
  n=$(node_argument "$1")
  node_running "$n" || fail "node $n is not running"
  client "$n" -e "SET GLOBAL wsrep_provider_options='gmcast.isolate=1'"
  wait_for "wsrep_ready=OFF" "$n" is_not_ready "$n"
}

rejoin_node() {
  local n
  n=$(node_argument "$1")
  node_running "$n" || fail "node $n is not running"
  client "$n" -e "SET GLOBAL wsrep_provider_options='gmcast.isolate=0'"
  wait_for "synced" "$n" is_synced "$n"
  wait_for "ready" "$n" is_ready "$n"
}

case "$command" in
  start) start ;;
  stop) stop ;;
  status) all_running ;;
  kill) kill_node "${3:-}" ;;
  restart) restart_node "${3:-}" ;;
  isolate) isolate_node "${3:-}" ;;
  rejoin) rejoin_node "${3:-}" ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
