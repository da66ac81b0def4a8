#!/usr/bin/env bash
# The test cluster does what the cluster tests rely on: its three nodes form one cluster, a row
# written on one node is read on the others, an isolated node refuses queries with error 1047 and
# comes back, and a node killed outright comes back with the rows written while it was gone.
# It leaves all three nodes running and synced, even when it fails, for the tests after it.
set -euo pipefail
script=${1:?usage: galera_script_test.sh <private-galera.sh> <cluster folder>}
cluster=${2:?usage: galera_script_test.sh <private-galera.sh> <cluster folder>}
work=$(mktemp -d)

restore() {
  "$script" rejoin "$cluster" 3 >/dev/null 2>&1 || true
  "$script" restart "$cluster" 1 >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap restore EXIT

# An option file per node, so that the password is never on a command line.
for n in 1 2 3; do
  connection="$cluster/node$n/connection"
  [ -r "$connection" ] || { echo "no cluster connection file $connection" >&2; exit 1; }
  (
    umask 077
    printf '[client]\nprotocol=tcp\nhost=%s\nport=%s\nuser=%s\npassword=%s\n' \
      "$(sed -n 's/^host=//p' "$connection")" "$(sed -n 's/^port=//p' "$connection")" \
      "$(sed -n 's/^account=//p' "$connection")" "$(sed -n 's/^password=//p' "$connection")" \
      >"$work/node$n.cnf"
  )
done

on() { # on <n> <sql>: the statement's result on node n, tab-separated, no column names
  mariadb --defaults-file="$work/node$1.cnf" -N -B -e "$2"
}

failures=0
check() { # check <description> <expected> <actual>
  if [ "$2" != "$3" ]; then
    echo "FAILED: $1: expected '$2', got '$3'" >&2
    failures=$((failures + 1))
  fi
}

for n in 1 2 3; do
  check "cluster size on node $n" 3 "$(on "$n" "SHOW GLOBAL STATUS LIKE 'wsrep_cluster_size'" | cut -f2)"
done

database=galera_script_test
marker="row-$$-$RANDOM"
on 2 "CREATE DATABASE IF NOT EXISTS $database;
      CREATE TABLE IF NOT EXISTS $database.note (id INT AUTO_INCREMENT PRIMARY KEY, text VARCHAR(64));
      INSERT INTO $database.note (text) VALUES ('$marker')"
for n in 1 3; do
  check "the row written on node 2, read on node $n" 1 \
    "$(on "$n" "SELECT COUNT(*) FROM $database.note WHERE text = '$marker'")"
done

"$script" isolate "$cluster" 3
set +e
answer=$(on 3 "SELECT COUNT(*) FROM $database.note" 2>&1)
status=$?
set -e
check "a query on the isolated node fails" 1 "$status"
case "$answer" in
  *"ERROR 1047"*) ;;
  *) check "the isolated node's error" "ERROR 1047 ..." "$answer" ;;
esac
"$script" rejoin "$cluster" 3
check "node 3 serves queries again" 1 \
  "$(on 3 "SELECT COUNT(*) FROM $database.note WHERE text = '$marker'")"

"$script" kill "$cluster" 1
if "$script" status "$cluster"; then
  check "status after a node was killed" "not all running" "all running"
fi
later="later-$$-$RANDOM"
on 2 "INSERT INTO $database.note (text) VALUES ('$later')"
check "node 2 takes writes while node 1 is down" 2 \
  "$(on 2 "SHOW GLOBAL STATUS LIKE 'wsrep_cluster_size'" | cut -f2)"
"$script" restart "$cluster" 1
check "node 1, restarted, has the row written while it was down" 1 \
  "$(on 1 "SELECT COUNT(*) FROM $database.note WHERE text = '$later'")"
check "cluster size after the restart" 3 \
  "$(on 1 "SHOW GLOBAL STATUS LIKE 'wsrep_cluster_size'" | cut -f2)"

on 1 "DROP DATABASE $database"
if [ "$failures" -ne 0 ]; then
  echo "0 passed, 1 failed ($failures checks)" >&2
  exit 1
fi
echo "1 passed, 0 failed"
