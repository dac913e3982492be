#!/usr/bin/env bash
# Builds Duvrel and starts it.
#
#   scripts/run.sh [ARGS...]            the development host (src/devhost): Duvrel's app window in
#                                       Chromium, with the program's real bridge, showing the demo
#                                       (demo/) at the service start address.
#   scripts/run.sh --live [ARGS...]     the same onto the real service.
#                                       ARGS go to duvrel-devhost (--console, --timeout S, URL...).
#   scripts/run.sh --windows [ARGS...]  the Windows program under Wine.
#
# Both need a display: without DISPLAY a virtual one (Xvfb) is started and named.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >/dev/null

xvfb=""
cleanup() { if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi; }
trap cleanup EXIT

# Starts Xvfb on a free display when there is no display, and waits until it is up.
ensure_display() {
  [ -n "${DISPLAY:-}" ] && return
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1920x1080x24 3>"$number_file" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$number_file")"
  rm -f "$number_file"
  echo "run: no DISPLAY; started a virtual display (Xvfb) as $DISPLAY — nothing shows on screen"
}

if [ "${1:-}" = "--windows" ]; then
  shift
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j2 --target duvrel
  export WINEPREFIX="${WINEPREFIX:-$PWD/build/windows/run-prefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  ensure_display
  wine build/windows/src/shell/win32/duvrel.exe "$@"
  exit
fi

serve=(--serve demo)
if [ "${1:-}" = "--live" ]; then
  shift
  serve=()
fi
cmake --preset host >/dev/null
cmake --build --preset host -j2 --target duvrel-devhost
ensure_display
build/host/src/devhost/duvrel-devhost "${serve[@]}" "$@"
