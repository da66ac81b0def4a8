#!/usr/bin/env bash
# Venlora's set-up commands. See README.md.
#   ./venlora.sh demo        install, build, start the demo database and launch the console
#   ./venlora.sh test [...]  install, build the test build and run every test (ctest arguments pass on)
#   ./venlora.sh bench       build and run the benchmarks against a private server
#   ./venlora.sh demo-stop   stop the demo database server and the demo site's web server
#   ./venlora.sh package     build the Debian package into dist/ and check it with lintian
set -euo pipefail

root=$(cd "$(dirname "$0")" && pwd)
jobs=${VENLORA_JOBS:-2}
state=${XDG_STATE_HOME:-$HOME/.local/state}/venlora
packages=(cmake g++ make pkg-config ninja-build qt6-base-dev qt6-webengine-dev libqt6webenginewidgets6 libmariadb-dev libsqlite3-dev libcurl4-openssl-dev
          libexiv2-dev libimage-exiftool-perl
          mariadb-server mariadb-client libgtest-dev libgmock-dev fonts-noto-cjk
          qt6-image-formats-plugins qt6-translations-l10n ca-certificates openssl tzdata python3
          openssh-client openssh-server python3-pyftpdlib python3-openssl
          desktop-file-utils appstream
          galera-4 rsync iproute2 procps # the test cluster: Galera, its rsync transfer (rsync, ss, ps)
          qtkeychain-qt6-dev libsecret-1-0 # secrets in the desktop's keyring (QtKeychain opens libsecret)
          gnome-keyring dbus-daemon dbus-bin) # the tests' private keyring on a bus of its own
# What building and checking the Debian package takes besides debian/control's Build-Depends.
package_tools=(debhelper dpkg-dev fakeroot lintian desktop-file-utils appstream)

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() { # install_missing [package...]: installs those not installed (default: the list above)
  [ $# -gt 0 ] || set -- "${packages[@]}"
  local missing=() package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "venlora: installing ${missing[*]}" >&2
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  # The server package is needed only as programs: the demo and the tests run their own servers.
  as_root env DEBIAN_FRONTEND=noninteractive RUNLEVEL=1 \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

build() { # build <folder> <cmake options...>
  local folder=$1
  shift
  cmake -S "$root" -B "$folder" -G Ninja "$@" >/dev/null
  cmake --build "$folder" -j "$jobs"
}

setting() { # setting <file> <name> <kind> <value>: replace one value of a settings file
  local file=$1 name=$2 kind=$3 value=$4
  (
    umask 077
    touch "$file"
    grep -v "^$name	" "$file" >"$file.tmp" || true
    printf '%s\t%s\t%s\n' "$name" "$kind" "$value" >>"$file.tmp"
    mv "$file.tmp" "$file"
  )
}

field() { sed -n "s/^$1=//p" "$2"; }

# The demo site's web server (scripts/demo-site.py): the demo's photos and plain success pages for
# the site's scripts, on a free loopback port. Reused while it runs; prints its port.
demo_web_start() {
  local site="$state/demo-site" pidfile="$state/demo-web.pid" portfile="$state/demo-web.port"
  if demo_web_running && [ -s "$portfile" ]; then
    cat "$portfile"
    return 0
  fi
  rm -f "$portfile" "$pidfile"
  python3 "$root/scripts/demo-site.py" build "$site" "$root/resources/demo.sql"
  setsid python3 "$root/scripts/demo-site.py" serve "$site" "$portfile" "$pidfile" \
    </dev/null >/dev/null 2>&1 &
  local tries=0
  until [ -s "$portfile" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 50 ]; then
      echo "venlora: the demo site's web server did not start" >&2
      return 1
    fi
    sleep 0.1
  done
  cat "$portfile"
}

# True when the recorded process is still the demo site's web server.
demo_web_running() {
  local pidfile="$state/demo-web.pid" pid
  [ -f "$pidfile" ] || return 1
  pid=$(cat "$pidfile")
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null &&
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q 'demo-site.py serve'
}

demo_stop() {
  "$root/scripts/private-mariadb.sh" stop "$state/demo-mariadb"
  if demo_web_running; then
    kill "$(cat "$state/demo-web.pid")"
  fi
  rm -f "$state/demo-web.pid" "$state/demo-web.port"
}

# The process id of the demo console while it runs (recorded at its start), else nothing.
demo_console_running() {
  local pidfile="$state/demo-console.pid" pid program=""
  [ -f "$pidfile" ] || return 1
  pid=$(cat "$pidfile")
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 1
  IFS= read -r -d '' program <"/proc/$pid/cmdline" 2>/dev/null || true
  [ "$program" = "$root/build/src/app/venlora" ] && echo "$pid"
}

demo() {
  local running
  # A second console would run beside the first on the same demo data (and a web server restarted
  # meanwhile would move the first one's photos to a new port): the running one is used instead.
  if running=$(demo_console_running); then
    echo "venlora: the demo console is already running (process $running); use that window," \
      "or close it and run ./venlora.sh demo again" >&2
    return 1
  fi
  install_missing
  build "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENLORA_TESTS=OFF
  local server="$state/demo-mariadb" config="$state/demo-config" database=venlora_demo
  "$root/scripts/private-mariadb.sh" start "$server"
  local connection="$server/connection"
  local socket_client=(mariadb --no-defaults --protocol=socket -S "$(field socket "$connection")" -u root)
  if ! "${socket_client[@]}" -e "use $database" 2>/dev/null; then
    echo "venlora: creating the demo site database" >&2
    "${socket_client[@]}" -e "CREATE DATABASE $database CHARACTER SET utf8mb4"
    "${socket_client[@]}" "$database" <"$root/resources/schema.sql"
    "${socket_client[@]}" "$database" <"$root/resources/demo.sql"
    # The demo administrator holds every right; its password is made here and shown only now.
    local admin_password
    admin_password=$(set +o pipefail; tr -dc 'A-Za-z0-9' </dev/urandom | head -c 12)
    "${socket_client[@]}" "$database" -e "INSERT INTO users (name, password, sex, email, color,
      regtime, regip, power, websitename, websiteurl, websiteemail, signature, forum_uid)
      VALUES ('zavu', '$admin_password', 'M', 'zavu@zavu.example.com', -16777216, NOW(),
      '127.0.0.1', -1, 'Zavu', 'http://127.0.0.1/', 'zavu@zavu.example.com', '', 0)"
    echo "venlora: demo administrator: user zavu, password $admin_password (shown only this once)"
  fi
  mkdir -p "$config"
  chmod 700 "$config"
  setting "$config/deployment" DefaultServer text "$(field host "$connection")"
  setting "$config/deployment" DatabaseName text "$database"
  setting "$config/deployment" DatabaseAccount text "$(field account "$connection")"
  setting "$config/deployment" DatabasePassword text "$(field password "$connection")"
  setting "$config/deployment" PrivilegedOperators text "zavu"
  setting "$config/deployment" ForumHost text "127.0.0.1"
  local web_port
  web_port=$(demo_web_start)
  setting "$config/deployment" SiteWebAddress text "http://127.0.0.1:$web_port"
  setting "$config/settings" Port number "$(field port "$connection")"
  setting "$config/settings" LoginServer text "$(field host "$connection")"
  echo "venlora: demo database on 127.0.0.1:$(field port "$connection"), demo site on" \
    "http://127.0.0.1:$web_port, settings in $config" >&2
  # exec keeps this process id: it is the console's.
  echo $$ >"$state/demo-console.pid"
  VENLORA_CONFIG_DIR="$config" exec "$root/build/src/app/venlora" "$@"
}

run_tests() {
  install_missing
  build "$root/build-test" -DCMAKE_BUILD_TYPE=Debug -DVENLORA_SANITIZE=ON -DVENLORA_BENCH=OFF
  local status=0
  (cd "$root/build-test" && ctest --output-on-failure -j "$jobs" "$@") || status=$?
  # ctest stops the servers itself; this covers an interrupted run.
  "$root/scripts/private-mariadb.sh" stop "$root/build-test/test-server" || true
  "$root/scripts/private-galera.sh" stop "$root/build-test/test-galera" || true
  return $status
}

bench() {
  install_missing
  build "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENLORA_TESTS=OFF
  bench_server="$root/build/bench-server"
  "$root/scripts/private-mariadb.sh" start "$bench_server"
  trap '"$root/scripts/private-mariadb.sh" stop "$bench_server"' EXIT
  local program
  for program in news_load_bench news_view_bench; do
    echo "== $program"
    VENLORA_BENCH_SERVER="$bench_server/connection" VENLORA_SOURCE_DIR="$root" \
      "$root/build/bench/$program" "$@"
  done
  local table
  for table in news members; do
    echo "== list_fill_bench $table"
    VENLORA_BENCH_SERVER="$bench_server/connection" VENLORA_SOURCE_DIR="$root" \
      "$root/build/bench/list_fill_bench" "$table"
  done
  echo "== photo_album_bench"
  VENLORA_BENCH_SERVER="$bench_server/connection" VENLORA_SOURCE_DIR="$root" \
    "$root/build/bench/photo_album_bench"
  echo "== history_view_bench"
  VENLORA_BENCH_SERVER="$bench_server/connection" VENLORA_SOURCE_DIR="$root" \
    "$root/build/bench/history_view_bench"
  echo "== slow_link_bench"
  VENLORA_BENCH_SERVER="$bench_server/connection" VENLORA_SOURCE_DIR="$root" \
    "$root/build/bench/slow_link_bench"
  echo "== picture_upload_bench"
  "$root/build/bench/picture_upload_bench"
  echo "== picture_prepare_bench"
  QT_QPA_PLATFORM=offscreen "$root/build/bench/picture_prepare_bench"
}

# Builds the Debian package from a copy of the tree (dpkg-buildpackage writes its results beside the
# tree it builds) in build-package/, with nothing of the other builds, checks it with lintian,
# desktop-file-validate and appstreamcli, and leaves venlora_<version>_<arch>.deb in dist/.
package() {
  install_missing "${package_tools[@]}"
  local version arch work="$root/build-package" out="$root/dist"
  version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
  arch=$(dpkg --print-architecture)
  local source="$work/venlora-$version" deb="venlora_${version}_${arch}.deb"
  rm -rf "$work"
  mkdir -p "$source" "$out"
  tar -C "$root" --exclude=./.git --exclude='./build*' --exclude=./dist -cf - . | tar -C "$source" -xf -
  if ! (cd "$source" && dpkg-checkbuilddeps 2>/dev/null); then
    echo "venlora: installing the build dependencies of debian/control" >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive \
      apt-get build-dep -y -qq --no-install-recommends "$source" >/dev/null
  fi
  (cd "$source" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc)
  # Any error or warning fails the build; the notes that remain are explained in README.md.
  lintian --fail-on error,warning "$work/venlora_${version}_${arch}.changes"
  local unpacked="$work/unpacked"
  dpkg-deb -x "$work/$deb" "$unpacked"
  desktop-file-validate "$unpacked/usr/share/applications/venlora.desktop"
  appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
  cp "$work/$deb" "$out/$deb"
  echo "venlora: built $out/$deb" >&2
}

case "${1:-}" in
  demo) shift; demo "$@" ;;
  test) shift; run_tests "$@" ;;
  bench) shift; bench "$@" ;;
  demo-stop) demo_stop ;;
  package) package ;;
  *) echo "usage: $0 demo | test [ctest arguments] | bench [rows] | demo-stop | package" >&2; exit 2 ;;
esac
