#!/usr/bin/env bash
# Runs a Windows program under the Wine session named by DUVREL_WINE_SESSION (see wine-session.sh)
# and passes its exit status through. ctest uses it as the cross-compiling emulator.
# DUVREL_WINE_SCREEN (WIDTHxHEIGHT@DPI), when set, puts the session on that screen first.
set -uo pipefail
session="${DUVREL_WINE_SESSION:?DUVREL_WINE_SESSION names the Wine session folder}"
[ -f "$session/display" ] || { echo "wine-run: no Wine session in $session" >&2; exit 125; }
if [ -n "${DUVREL_WINE_SCREEN:-}" ]; then
  "$(dirname "$0")/wine-session.sh" screen "$session" "$DUVREL_WINE_SCREEN" >/dev/null || exit 125
fi
export WINEPREFIX="$session/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY="$(cat "$session/display")"
exec wine "$@"
