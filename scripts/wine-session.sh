#!/usr/bin/env bash
# Starts or stops the private Wine environment the Windows tests run in: an Xvfb display, a fresh
# WINEPREFIX and a persistent wineserver. Everything lives in one session folder.
#   wine-session.sh start DIR   |   wine-session.sh stop DIR
set -euo pipefail
cmd="${1:?start|stop}"
dir="${2:?session folder}"

case "$cmd" in
start)
  "$0" stop "$dir" >/dev/null 2>&1 || true
  mkdir -p "$dir"
  dir="$(cd "$dir" && pwd)"
  export WINEPREFIX="$dir/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # Xvfb picks a free display and writes its number to the fd we give it.
  exec {fd}>"$dir/display.tmp"
  setsid Xvfb -displayfd "$fd" -nolisten tcp -screen 0 1920x1080x24 >"$dir/xvfb.log" 2>&1 &
  echo $! >"$dir/xvfb.pid"
  exec {fd}>&-
  for _ in $(seq 100); do [ -s "$dir/display.tmp" ] && break; sleep 0.1; done
  display=":$(head -n1 "$dir/display.tmp" | tr -d '[:space:]')"
  [ "$display" != ":" ] || { echo "wine-session: Xvfb did not start" >&2; exit 1; }
  echo "$display" >"$dir/display"
  export DISPLAY="$display"
  mkdir -p "$WINEPREFIX"
  wineserver -p >/dev/null 2>&1 </dev/null
  wineboot -i >"$dir/wineboot.log" 2>&1 </dev/null
  # A crash must end the test, not wait behind a dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null
  echo "wine-session: ready on $display ($WINEPREFIX)"
  ;;
stop)
  [ -d "$dir" ] || exit 0
  if [ -d "$dir/prefix" ]; then WINEPREFIX="$dir/prefix" wineserver -k >/dev/null 2>&1 || true; fi
  if [ -f "$dir/xvfb.pid" ]; then kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true; fi
  rm -rf "$dir"
  ;;
*) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
