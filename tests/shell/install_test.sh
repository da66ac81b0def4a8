#!/usr/bin/env bash
# install_test.sh <build folder> <version>: installs the build into a temporary prefix and checks
# that the installed program starts, answers --version, and has its desktop entry and icon.
set -euo pipefail
build=$1
version=$2
prefix=$(mktemp -d)
config=$(mktemp -d)
trap 'rm -rf "$prefix" "$config"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/venlora share/applications/venlora.desktop \
            share/icons/hicolor/256x256/apps/venlora.png \
            share/icons/hicolor/scalable/apps/venlora.svg; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done
grep -qx 'Exec=venlora' "$prefix/share/applications/venlora.desktop"
grep -qx 'Icon=venlora' "$prefix/share/applications/venlora.desktop"

answer=$("$prefix/bin/venlora" --version)
[ "$answer" = "Venlora $version" ] || { echo "--version said: $answer" >&2; exit 1; }

# Started for real it waits at the login dialog until it is stopped.
status=0
VENLORA_CONFIG_DIR="$config" timeout 5 "$prefix/bin/venlora" || status=$?
[ "$status" = 124 ] || { echo "the program ended by itself with status $status" >&2; exit 1; }
