#!/usr/bin/env bash
# Builds Duvrel and starts it. By default the Windows program under Wine (with this machine's
# display, or a virtual one when there is none).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows -j2 --target duvrel
export WINEPREFIX="${WINEPREFIX:-$PWD/build/windows/run-prefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
if [ -z "${DISPLAY:-}" ]; then
  echo "run: no DISPLAY; starting a virtual one (Xvfb)"
  exec {fd}>"$WINEPREFIX/.display"
  Xvfb -displayfd "$fd" -nolisten tcp -screen 0 1920x1080x24 >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  sleep 1
  export DISPLAY=":$(head -n1 "$WINEPREFIX/.display")"
fi
wine build/windows/src/shell/win32/duvrel.exe "$@"
