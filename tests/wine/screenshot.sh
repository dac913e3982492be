#!/usr/bin/env bash
# Takes a picture of the program's window under Wine for the documentation (not a test):
#   screenshot.sh duvrel.exe WebView2Loader.dll OUT.png [WIDTHxHEIGHT@DPI]
# The picture is the whole desktop of that size and DPI (default 1440x960@96). The program runs
# inside a Wine virtual desktop: with no window manager on the Xvfb display, only a virtual desktop
# draws the window's frame (title bar, icon, buttons). The virtual desktop lingers in the prefix,
# so the script uses a Wine session of its own and ends it.
set -euo pipefail
exe="$1" loader="$2" out="$3" screen="${4:-1440x960@96}"
size="${screen%@*}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
folder="$(mktemp -d)"
session="$folder/session"
trap '"$root/scripts/wine-session.sh" stop "$session"; rm -rf "$folder"' EXIT
"$root/scripts/wine-session.sh" start "$session" "$screen" >/dev/null
export WINEPREFIX="$session/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY="$(cat "$session/display")"
cp "$exe" "$folder/duvrel.exe"
cp "$loader" "$folder/WebView2Loader.dll"
wine explorer /desktop=duvrel-shot,"$size" "$folder/duvrel.exe" &
runner=$!
desktop=""
for _ in $(seq 100); do
  desktop="$(xdotool search --name '^duvrel-shot' 2>/dev/null | head -n1 || true)"
  [ -n "$desktop" ] && break
  sleep 0.2
done
[ -n "$desktop" ] || { echo "screenshot: no virtual desktop" >&2; exit 1; }
for _ in $(seq 100); do
  xdotool search --name '^Duvrel$' >/dev/null 2>&1 && break
  sleep 0.2
done
sleep 2  # let the window and its web view paint
/usr/bin/convert "x:$desktop" "$out"
# Close it the way a user would: WM_CLOSE, sent from inside the same desktop.
wine explorer /desktop=duvrel-shot taskkill /im duvrel.exe >/dev/null 2>&1 || true
wait "$runner" 2>/dev/null || true
echo "screenshot: $out"
