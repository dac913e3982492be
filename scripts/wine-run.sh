#!/usr/bin/env bash
# Runs a Windows program under the Wine session named by DUVREL_WINE_SESSION (see wine-session.sh)
# and passes its exit status through. ctest uses it as the cross-compiling emulator.
set -uo pipefail
session="${DUVREL_WINE_SESSION:?DUVREL_WINE_SESSION names the Wine session folder}"
[ -f "$session/display" ] || { echo "wine-run: no Wine session in $session" >&2; exit 125; }
export WINEPREFIX="$session/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY="$(cat "$session/display")"
exec wine "$@"
