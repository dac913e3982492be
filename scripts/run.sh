#!/usr/bin/env bash
# Builds Duvrel and starts it.
#
#   scripts/run.sh [ARGS...]            the development host (src/devhost): Duvrel's app window in
#                                       Chromium, with the program's real bridge, showing the demo
#                                       (demo/) at the service start address.
#   scripts/run.sh --live [ARGS...]     the same onto the real service.
#                                       ARGS go to duvrel-devhost (--console, --timeout S, URL...).
#   scripts/run.sh --windows [--live] [ARGS...]
#                                       the Windows program under Wine, its web view backed by
#                                       Chromium through the test runtime, showing the demo (or,
#                                       with --live, the real service).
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
  live=""
  if [ "${1:-}" = "--live" ]; then
    live=1
    shift
  fi
  # The program as users get it, with the test runtime that puts Chromium behind its web view
  # (tools/webview2_runtime/chromium) and its relay companion to the browser (tools/relay).
  cmake --preset host >/dev/null
  cmake --build --preset host -j2 --target duvrel-relay
  cmake --preset windows -DDUVREL_RELAY_COMPANION="$PWD/build/host/tools/relay/duvrel-relay" >/dev/null
  cmake --build --preset windows -j2 --target duvrel duvrel_chromium_runtime
  folder=build/windows/run-chromium
  mkdir -p "$folder"
  cp build/windows/src/shell/win32/duvrel.exe build/windows/tools/webview2_runtime/chromium/runtime/WebView2Loader.dll "$folder/"
  host=$(sed -n 's/^DUVREL_SERVICE_HOST:STRING=//p' build/windows/CMakeCache.txt)
  export DUVREL_CHROMIUM_COMPANION="$PWD/build/host/tools/relay/duvrel-relay"
  [ -z "$live" ] && export DUVREL_CHROMIUM_SERVE="https://${host:-app.duvrelstudy.com}=$PWD/demo"
  export WINEPREFIX="${WINEPREFIX:-$PWD/build/windows/run-prefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  ensure_display
  wine "$folder/duvrel.exe" "$@"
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
