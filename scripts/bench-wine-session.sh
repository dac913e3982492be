# Sourced by the benches that time programs under Wine (bench-startup.sh, bench-first-paint.sh,
# bench-input-latency.sh): one Wine session for a whole series.
#   bench_wine_session SESSION_DIR [KEEPER_EXE]
# Starts the session, exports what `wine` needs for it, and restarts its server once after the
# first boot, so that the RPC service runs (a first boot can leave it stopped, and the first window
# then waits seconds for it). KEEPER_EXE, when given, runs hidden for the whole series and keeps
# Wine's desktop process from ending between runs (it ends ~11 s after the last window closes).
# The session and the keeper end when the script exits.
bench_keeper=""
bench_session=""
bench_wine_stop() {
  if [ -n "$bench_keeper" ]; then kill "$bench_keeper" 2>/dev/null || true; fi
  "$root/scripts/wine-session.sh" stop "$bench_session" >/dev/null 2>&1 || true
}
bench_wine_session() {
  bench_session="$1"
  trap bench_wine_stop EXIT
  "$root/scripts/wine-session.sh" start "$bench_session" >/dev/null
  export WINEPREFIX="$bench_session/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  DISPLAY="$(cat "$bench_session/display")"
  export DISPLAY
  wineserver -k
  wineserver -p
  wineboot >/dev/null 2>&1
  if [ -n "${2:-}" ]; then
    wine "$2" hidden >/dev/null 2>&1 &
    bench_keeper=$!
    sleep 3
  fi
}
