#!/usr/bin/env bash
# A private desktop keyring for the tests: a D-Bus session bus of its own (dbus-daemon with its own
# configuration and socket in the folder) and gnome-keyring-daemon's Secret Service on it, its
# keyrings in the folder, the login keyring made and unlocked with a generated password. It never
# touches the user's own session bus or keyrings.
#
#   private-keyring.sh start <folder>   start (a fresh keyring each time); prints nothing
#   private-keyring.sh stop <folder>    stop both daemons, if running
#   private-keyring.sh lock <folder>    lock the login keyring (as a desktop does after a while)
#   private-keyring.sh status <folder>  exit 0 when the Secret Service answers
#
# <folder>/connection holds, one "key=value" a line (owner-only): address (the bus's, for
# DBUS_SESSION_BUS_ADDRESS), password (the keyring's), keyrings (the folder of the keyring files)
# and prompted (a file that gets one line each time the keyring asks the desktop for its unlock
# prompt). The desktop's prompter (org.gnome.keyring.SystemPrompter) is a stand-in here: the bus
# starts it when the keyring asks, it writes that line and ends without showing anything, so the
# keyring's prompt is dismissed.
set -euo pipefail

command=${1:?usage: private-keyring.sh start|stop|lock|status <folder>}
folder=${2:?usage: private-keyring.sh start|stop|lock|status <folder>}
mkdir -p "$folder"
chmod 700 "$folder"
folder=$(cd "$folder" && pwd)
bus_pidfile="$folder/dbus.pid"
keyring_pidfile="$folder/keyring.pid"

# The pid in a pid file, when it is still that process (a name on its command line): after a
# reboot the number may belong to an unrelated process, which must never be signalled.
live_pid() { # live_pid <pid file> <word of its command line>
  local pid
  pid=$(cat "$1" 2>/dev/null) || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  [ -r "/proc/$pid/cmdline" ] || return 1
  tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$2" || return 1
  echo "$pid"
}

# The bus's address, as the bus gave it at its start.
address() {
  sed -n 's/^address=//p' "$folder/connection" 2>/dev/null
}

on_bus() { # on_bus <dbus-send arguments...>
  local address
  address=$(address)
  [ -n "$address" ] || return 1
  env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS="$address" \
    dbus-send --session --print-reply "$@"
}

answering() {
  on_bus --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}

stop() {
  local pid
  if pid=$(live_pid "$keyring_pidfile" gnome-keyring-daemon); then
    kill "$pid" 2>/dev/null || true
  fi
  if pid=$(live_pid "$bus_pidfile" "$folder/bus.conf"); then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
      [ -d "/proc/$pid" ] || break
      sleep 0.1
    done
  fi
  rm -f "$keyring_pidfile" "$bus_pidfile"
}

start() {
  stop
  rm -rf "$folder/keyrings-home" "$folder/run" "$folder/bus" "$folder/services" \
    "$folder/prompted" "$folder/connection"
  mkdir -p "$folder/keyrings-home" "$folder/run" "$folder/bus" "$folder/services"
  chmod 700 "$folder/run" "$folder/bus"
  # The bus's socket in the folder, unless that path would be too long for a socket.
  local listen="unix:dir=$folder/bus"
  [ ${#folder} -le 70 ] || listen="unix:tmpdir=/tmp"
  cat >"$folder/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>$listen</listen>
  <!-- only the stand-in prompter can be started by name, never a service of the system -->
  <servicedir>$folder/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  cat >"$folder/prompter" <<EOF
#!/bin/sh
echo asked >>"$folder/prompted"
exit 1
EOF
  chmod 700 "$folder/prompter"
  cat >"$folder/services/org.gnome.keyring.SystemPrompter.service" <<EOF
[D-BUS Service]
Name=org.gnome.keyring.SystemPrompter
Exec=$folder/prompter
EOF
  local address
  dbus-daemon --config-file="$folder/bus.conf" --fork --print-pid=3 --print-address=4 \
    3>"$bus_pidfile" 4>"$folder/bus.address"
  address=$(head -n1 "$folder/bus.address")
  if [ -z "$address" ]; then
    echo "private-keyring.sh: the private session bus did not start" >&2
    exit 1
  fi

  local password
  password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
  (
    umask 077
    printf 'address=%s\npassword=%s\nkeyrings=%s\nprompted=%s\n' "$address" "$password" \
      "$folder/keyrings-home/keyrings" "$folder/prompted" >"$folder/connection"
  )
  # The keyring reads its password on standard input; its files go under XDG_DATA_HOME.
  printf '%s' "$password" |
    env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS="$address" \
      XDG_DATA_HOME="$folder/keyrings-home" XDG_RUNTIME_DIR="$folder/run" HOME="$folder" \
      gnome-keyring-daemon --unlock --components=secrets --daemonize \
      --control-directory="$folder/run/keyring" >/dev/null
  for _ in $(seq 100); do
    answering && break
    sleep 0.1
  done
  if ! answering; then
    echo "private-keyring.sh: the Secret Service did not start on the private bus" >&2
    stop
    exit 1
  fi
  on_bus --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetConnectionUnixProcessID \
    string:org.freedesktop.secrets | awk '/uint32/ {print $2}' >"$keyring_pidfile"
}

case "$command" in
  start) start ;;
  stop) stop ;;
  lock)
    on_bus --dest=org.freedesktop.secrets /org/freedesktop/secrets \
      org.freedesktop.Secret.Service.Lock \
      array:objpath:/org/freedesktop/secrets/collection/login >/dev/null
    ;;
  status) answering ;;
  *)
    echo "usage: private-keyring.sh start|stop|lock|status <folder>" >&2
    exit 2
    ;;
esac
