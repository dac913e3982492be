#!/usr/bin/env bash
# Pictures of the setup's and the uninstaller's pages under Wine for the README (not a test):
#   scripts/setup-screenshots.sh BUILD_DIR OUT_DIR
# BUILD_DIR is a windows-preset build (its package, verify_signer.exe and the tests' window
# probe). The setup runs inside a Wine virtual desktop, which draws the dialogs' frames (there is
# no window manager on the Xvfb display), in a Wine session of its own that is ended afterwards.
# The probe clicks the buttons from inside the same desktop, as a user would.
set -euo pipefail
build="$(cd "$1" && pwd)" out="$(mkdir -p "$2" && cd "$2" && pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"
version="$(sed -n 's/^project(duvrel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
folder="$(mktemp -d)"
session="$folder/session"
trap '"$root/scripts/wine-session.sh" stop "$session" >/dev/null 2>&1; rm -rf "$folder"' EXIT
makensis -V1 -DVERSION="$version" -DPACKAGE_DIR="$build/package" -DICON="$root/icons/icon.ico" \
  -DVERIFY_SIGNER="$build/installer/duvrel_verify_signer.exe" \
  -DOUT="$folder/duvrel-$version-setup.exe" "$root/installer/duvrel.nsi" >/dev/null
cp "$build/tests/installer/duvrel_window_probe.exe" "$folder/probe.exe"
"$root/scripts/wine-session.sh" start "$session" 800x600@96 >/dev/null
export WINEPREFIX="$session/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY="$(cat "$session/display")"
# The runtime counts as present, so the setup downloads nothing.
wine reg add 'HKCU\Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}' \
  /v pv /d 145.0.3800.47 /f >/dev/null 2>&1
in_desktop() { wine explorer /desktop=duvrel-shot,640x460 "$@"; }
click() { in_desktop "$folder/probe.exe" click "$1" "$2" >/dev/null 2>&1 || true; sleep 1.5; }
shot() { /usr/bin/convert "x:$desktop" "$out/$1"; echo "setup-screenshots: $out/$1"; }

in_desktop "$folder/duvrel-$version-setup.exe" &
desktop=""
for _ in $(seq 100); do
  desktop="$(xdotool search --name '^duvrel-shot' 2>/dev/null | head -n1 || true)"
  [ -n "$desktop" ] && break
  sleep 0.2
done
[ -n "$desktop" ] || { echo "setup-screenshots: no virtual desktop" >&2; exit 1; }
sleep 3
shot setup-welcome.png
click "Duvrel Setup" "Next >"
shot setup-folder.png
click "Duvrel Setup" "Install"
sleep 2
shot setup-finish.png
click "Duvrel Setup" "Start Duvrel"
click "Duvrel Setup" "Finish"

local_appdata="$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')"
in_desktop "$local_appdata\\Programs\\Duvrel\\uninstall.exe" "_?=$local_appdata\\Programs\\Duvrel" &
sleep 3
click "Duvrel Uninstall" "Next >"
shot uninstall-data.png
click "Duvrel Uninstall" "Cancel"
wait 2>/dev/null || true
