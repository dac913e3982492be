#!/usr/bin/env bash
# Starts or stops the private Wine environment the Windows tests run in: an Xvfb display, a fresh
# WINEPREFIX and a persistent wineserver. Everything lives in one session folder.
#   wine-session.sh start DIR [WIDTHxHEIGHT@DPI]   (default 1920x1080@96)
#   wine-session.sh screen DIR WIDTHxHEIGHT@DPI    (another screen for a running session)
#   wine-session.sh stop DIR
# The screen is the Xvfb screen, which is also Wine's work area; the DPI is the user's LogPixels,
# which Wine reads only when its server starts, so changing it restarts the server (and with it
# every program of the session).
set -euo pipefail
cmd="${1:?start|screen|stop}"
dir="${2:?session folder}"
default_screen="1920x1080@96"

wine_env() {
  export WINEPREFIX="$dir/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

parse_screen() {
  [[ "$1" =~ ^([0-9]+)x([0-9]+)@([0-9]+)$ ]] || { echo "wine-session: screen '$1' is not WIDTHxHEIGHT@DPI" >&2; exit 2; }
  size="${BASH_REMATCH[1]}x${BASH_REMATCH[2]}" dpi="${BASH_REMATCH[3]}"
}

start_xvfb() {
  if [ -f "$dir/xvfb.pid" ]; then kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true; fi
  rm -f "$dir/display.tmp"
  # Xvfb picks a free display and writes its number to the fd we give it.
  exec {fd}>"$dir/display.tmp"
  setsid Xvfb -displayfd "$fd" -nolisten tcp -screen 0 "${size}x24" >"$dir/xvfb.log" 2>&1 &
  echo $! >"$dir/xvfb.pid"
  exec {fd}>&-
  for _ in $(seq 100); do [ -s "$dir/display.tmp" ] && break; sleep 0.1; done
  display=":$(head -n1 "$dir/display.tmp" | tr -d '[:space:]')"
  [ "$display" != ":" ] || { echo "wine-session: Xvfb did not start" >&2; exit 1; }
  echo "$display" >"$dir/display"
  export DISPLAY="$display"
}

# Writes the DPI through the running server, then ends the server (which saves the registry): the
# next server reads the DPI at its start.
set_dpi_and_stop() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 </dev/null
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
}

# A new persistent server with the prefix's services started here, not by the first test program:
# they outlive it, and would hold its output pipes (and so the test) open.
start_server() {
  wineserver -p >/dev/null 2>&1 </dev/null
  wineboot >/dev/null 2>&1 </dev/null
}

case "$cmd" in
start)
  parse_screen "${3:-$default_screen}"
  "$0" stop "$dir" >/dev/null 2>&1 || true
  mkdir -p "$dir"
  dir="$(cd "$dir" && pwd)"
  wine_env
  start_xvfb
  mkdir -p "$WINEPREFIX"
  wineserver -p >/dev/null 2>&1 </dev/null
  wineboot -i >"$dir/wineboot.log" 2>&1 </dev/null
  # A crash must end the test, not wait behind a dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null
  set_dpi_and_stop
  start_server
  echo "$size@$dpi" >"$dir/screen"
  echo "wine-session: ready on $display, $size at $dpi dpi ($WINEPREFIX)"
  ;;
screen)
  parse_screen "${3:?WIDTHxHEIGHT@DPI}"
  [ -f "$dir/display" ] || { echo "wine-session: no session in $dir" >&2; exit 1; }
  dir="$(cd "$dir" && pwd)"
  [ "$(cat "$dir/screen" 2>/dev/null)" = "$size@$dpi" ] && exit 0
  wine_env
  export DISPLAY="$(cat "$dir/display")"
  set_dpi_and_stop
  start_xvfb
  start_server
  echo "$size@$dpi" >"$dir/screen"
  echo "wine-session: now $size at $dpi dpi on $display"
  ;;
stop)
  [ -d "$dir" ] || exit 0
  if [ -d "$dir/prefix" ]; then WINEPREFIX="$dir/prefix" wineserver -k >/dev/null 2>&1 || true; fi
  if [ -f "$dir/xvfb.pid" ]; then kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true; fi
  rm -rf "$dir"
  ;;
*) echo "usage: $0 start DIR [WIDTHxHEIGHT@DPI] | screen DIR WIDTHxHEIGHT@DPI | stop DIR" >&2; exit 2 ;;
esac
