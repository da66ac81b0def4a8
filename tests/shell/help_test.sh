#!/usr/bin/env bash
# help_test.sh <build folder> <version>: the installed "venlora --help" answers without any display
# or window, exits 0, and says nothing that the installed manual page venlora(1) does not say in
# the same words; "--version" too.
set -euo pipefail
build=$1
version=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
page="$prefix/share/man/man1/venlora.1"
[ -f "$page" ] || { echo "no manual page installed" >&2; exit 1; }

# No display at all: a program that opened a window here would fail to start.
bare=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
for option in --help -h; do
  status=0
  help=$("${bare[@]}" "$prefix/bin/venlora" "$option" 2>&1) || status=$?
  [ "$status" = 0 ] || { echo "venlora $option ended with status $status: $help" >&2; exit 1; }
done
answer=$("${bare[@]}" "$prefix/bin/venlora" --version)
[ "$answer" = "Venlora $version" ] || { echo "--version said: $answer" >&2; exit 1; }

# The manual page's text: requests dropped, font changes and escapes resolved, one line.
words=$(sed -e '/^\.\(TH\|nh\|ad\|TP\|PP\)\b/d' -e 's/^\.\(SH\|B\|I\|BR\) //' \
            -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' "$page" | tr '\n' ' ' | tr -s ' ')
for section in OPTIONS FILES ENVIRONMENT "EXIT STATUS"; do
  grep -q "$section" <<<"$words" || { echo "the manual page has no $section" >&2; exit 1; }
done
for wanted in -h, --help --version CONFIG/settings CONFIG/deployment STATE/history.sqlite CACHE; do
  grep -qF -- "$wanted" <<<"$help" || { echo "--help does not name $wanted" >&2; exit 1; }
done
# Every line of --help, but its headings, is a run of the page's words.
while IFS= read -r line; do
  line=$(tr -s ' ' <<<"$line" | sed -e 's/^ //' -e 's/^Usage: //')
  [ -n "$line" ] || continue
  case "$line" in Options: | Files:) continue ;; esac
  grep -qF -- "$line" <<<"$words" || { echo "not in the manual page: $line" >&2; exit 1; }
done <<<"$help"
