#!/usr/bin/env bash
# Installs the desktop entry twice into a throw-away home for a program whose path needs
# quoting, and checks that the entry is valid, names the program, and is the scheme's default.
set -euo pipefail
script=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config

dir="$home/opt/with space \$HOME %u \"q\""
mkdir -p "$dir"
cp /bin/true "$dir/tavrin-ads"
entry=$XDG_DATA_HOME/applications/tavrin-ads.desktop

fail() { echo "FAIL: $*" >&2; exit 1; }

"$script" "$dir/tavrin-ads" >/dev/null
first=$(cat "$entry")
"$script" "$dir/tavrin-ads" >/dev/null
[ "$(cat "$entry")" = "$first" ] || fail "a second install changed the entry"

desktop-file-validate "$entry" || fail "the entry is not a valid desktop entry"
grep -qx 'MimeType=x-scheme-handler/tavrin-ads;' "$entry" || fail "no scheme handler declared"
grep -qx 'Exec="'"$home"'/opt/with space \\\\$HOME %%u \\\\"q\\\\"/tavrin-ads" %u' "$entry" \
  || fail "unexpected Exec line: $(grep ^Exec= "$entry")"
[ "$(xdg-mime query default x-scheme-handler/tavrin-ads)" = "tavrin-ads.desktop" ] \
  || fail "not the default handler"
[ "$(grep -c 'x-scheme-handler/tavrin-ads=' "$XDG_CONFIG_HOME/mimeapps.list")" = 1 ] \
  || fail "the default is listed more than once"

if "$script" "$home/missing" 2>/dev/null; then fail "a missing program was accepted"; fi
if "$script" 2>/dev/null; then fail "a missing argument was accepted"; fi
echo "install-desktop-entry: ok"
