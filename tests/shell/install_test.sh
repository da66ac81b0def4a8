#!/usr/bin/env bash
# install_test.sh <build folder> <version>: installs the build into a temporary prefix and checks
# that the installed program starts, answers --version, and has its desktop entry and icons (valid
# for desktop-file-validate), its AppStream metainfo (valid for appstreamcli, with this version's
# release) and its manual page; and that the Debian package's version is this one.
set -euo pipefail
build=$1
version=$2
prefix=$(mktemp -d)
config=$(mktemp -d)
trap 'rm -rf "$prefix" "$config"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
metainfo=share/metainfo/com.example.zavu.Venlora.metainfo.xml
for file in bin/venlora share/applications/venlora.desktop \
            share/icons/hicolor/256x256/apps/venlora.png \
            share/icons/hicolor/scalable/apps/venlora.svg \
            share/man/man1/venlora.1 "$metainfo"; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done
grep -qx 'Exec=venlora' "$prefix/share/applications/venlora.desktop"
grep -qx 'Icon=venlora' "$prefix/share/applications/venlora.desktop"
desktop-file-validate "$prefix/share/applications/venlora.desktop"
appstreamcli validate --no-net "$prefix/$metainfo" >&2
grep -q "<release version=\"$version\"" "$prefix/$metainfo" ||
  { echo "the metainfo has no release $version" >&2; exit 1; }
grep -q '<caption>' "$prefix/$metainfo" || { echo "no screenshot caption" >&2; exit 1; }
grep -q "Venlora $version" "$prefix/share/man/man1/venlora.1" ||
  { echo "the manual page is not of version $version" >&2; exit 1; }
source=$(cd "$(dirname "$0")/../.." && pwd)
package_version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
[ "$package_version" = "$version" ] ||
  { echo "debian/changelog is at $package_version, the program at $version" >&2; exit 1; }

answer=$("$prefix/bin/venlora" --version)
[ "$answer" = "Venlora $version" ] || { echo "--version said: $answer" >&2; exit 1; }

# Started for real without a deployment file, it says where the file is looked for and waits at
# that message until it is stopped; Qt's own options pass.
status=0
VENLORA_CONFIG_DIR="$config" timeout 5 "$prefix/bin/venlora" -platform offscreen \
  2>"$config/stderr" || status=$?
[ "$status" = 124 ] || { echo "the program ended by itself with status $status" >&2; exit 1; }
grep -qF "no deployment file $config/deployment" "$config/stderr" ||
  { echo "nothing said of the deployment file: $(cat "$config/stderr")" >&2; exit 1; }

# An option neither the console's nor Qt's is refused as command-line tools refuse one.
status=0
output=$(VENLORA_CONFIG_DIR="$config" timeout 5 "$prefix/bin/venlora" --bogus 2>&1) || status=$?
[ "$status" = 2 ] || { echo "--bogus ended with status $status: $output" >&2; exit 1; }
grep -qF "unknown option --bogus" <<<"$output" || { echo "--bogus said: $output" >&2; exit 1; }
