#!/usr/bin/env bash
# Installs the desktop entry twice into a throw-away home for a program whose path needs
# quoting, and checks that the entry is valid, names the program, and is the scheme's default;
# then opens a tavrin-ads: link with the system's opener and checks the program received it.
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

# The system's opener starts the registered program with the link as its one argument. The
# generic opener only needs $DISPLAY to be set; no desktop environment may take over.
mkdir -p "$home/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$#" "$@" > "%s/received.txt"\n' "$home" >"$home/bin/tavrin-ads"
chmod +x "$home/bin/tavrin-ads"
"$script" "$home/bin/tavrin-ads" >/dev/null
grep -qx "Exec=$home/bin/tavrin-ads %u" "$entry" || fail "a plain path should stay unquoted"
link='tavrin-ads://sso/result?code=1&state=a b'
env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
  DISPLAY="${DISPLAY:-:0}" timeout 20 xdg-open "$link" >/dev/null 2>&1 || fail "xdg-open failed"
[ "$(cat "$home/received.txt" 2>/dev/null)" = "$(printf '1\n%s' "$link")" ] \
  || fail "the program did not receive the link: $(cat "$home/received.txt" 2>/dev/null)"

if "$script" "$home/missing" 2>/dev/null; then fail "a missing program was accepted"; fi
if "$script" 2>/dev/null; then fail "a missing argument was accepted"; fi
echo "install-desktop-entry: ok"
