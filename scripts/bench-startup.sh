#!/usr/bin/env bash
# Start-up and idle cost under Wine, side by side with a bare Win32 program (bench/startup/
# bare_window.c, a 1280 x 820 window and nothing else). Not part of the test run.
#   scripts/bench-startup.sh [--runs N] [--idle-runs N] [--pause SECONDS] [--exe EXE] [--loader DLL]
#                             [--out DIR]
# One Wine session for the whole series; a hidden copy of the bare program keeps Wine's desktop
# warm. The two programs run interleaved (the order flips every round), N runs each (default 15).
# Each run is timed by bench/startup/launch_watch.c from the X map event of the window and, for
# Duvrel with the stand-in runtime, from the stand-in's record of the first navigation. The first
# --idle-runs rounds (default 3) also measure CPU time used in the 10 s after the window appeared
# (program and wineserver) and the program's resident memory. --exe times another duvrel.exe
# than the build's (an older build, for a before/after comparison). --loader puts another
# WebView2Loader.dll next to Duvrel instead of the stand-in (Microsoft's: Wine has no runtime, so
# the window shows and the missing-runtime dialog follows; there is no navigation to time). Needs
# build/windows (duvrel, duvrel_standin_runtime), mingw-w64 and libx11-dev.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs=15 idle_runs=3 pause=3 out="$root/build/bench-startup" loader="" exe=""
while [ $# -gt 0 ]; do
  case "$1" in
  --runs) runs="$2"; shift 2 ;;
  --idle-runs) idle_runs="$2"; shift 2 ;;
  --pause) pause="$2"; shift 2 ;;
  --loader) loader="$2"; shift 2 ;;
  --exe) exe="$2"; shift 2 ;;
  --out) out="$2"; shift 2 ;;
  *) echo "usage: $0 [--runs N] [--idle-runs N] [--pause S] [--exe EXE] [--loader DLL] [--out DIR]" >&2; exit 2 ;;
  esac
done
[ "$runs" -ge 1 ] && [ "$runs" -le 50 ] || { echo "bench-startup: --runs 1..50" >&2; exit 2; }
duvrel_exe="${exe:-$root/build/windows/src/shell/win32/duvrel.exe}"
standin="$root/build/windows/tools/webview2_runtime/replay/runtime/WebView2Loader.dll"
[ -n "$loader" ] && standin="$loader"
for f in "$duvrel_exe" "$standin"; do
  [ -f "$f" ] || { echo "bench-startup: $f missing (cmake --preset windows; cmake --build build/windows --target duvrel duvrel_standin_runtime)" >&2; exit 1; }
done
mkdir -p "$out"
out="$(cd "$out" && pwd)"
session="$out/session"

x86_64-w64-mingw32-gcc -O2 -s -municode -mwindows -o "$out/bare.exe" "$root/bench/startup/bare_window.c"
gcc -O2 -o "$out/launch_watch" "$root/bench/startup/launch_watch.c" -lX11
mkdir -p "$out/duvrel"
rm -f "$out/duvrel/"*
cp "$duvrel_exe" "$out/duvrel/duvrel.exe"
cp "$standin" "$out/duvrel/WebView2Loader.dll"

. "$root/scripts/bench-wine-session.sh"
bench_wine_session "$session" "$out/bare.exe"

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
ticks_per_second=$(getconf CLK_TCK)
server_pid="$(for p in /proc/[0-9]*; do
  case "$(readlink "$p/exe" 2>/dev/null)" in */wineserver*) ;; *) continue ;; esac
  tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && echo "${p#/proc/}"
done | head -n1)"

results="$out/runs.tsv"
printf 'round\tprogram\twindow_ms\tnavigation_ms\tidle_cpu_ms\tidle_server_cpu_ms\trss_kib\n' >"$results"
record="$out/duvrel/record.jsonl"
run_one() {
  local round="$1" name="$2" line pid window nav idle="" server_idle="" rss=""
  if [ "$name" = duvrel ] && [ -n "$loader" ]; then
    line="$("$out/launch_watch" - 1000 -- wine "$out/duvrel/duvrel.exe")" || true
  elif [ "$name" = duvrel ]; then
    rm -f "$record"
    line="$(DUVREL_STANDIN_RECORD="$(winepath -w "$record" 2>/dev/null)" \
      "$out/launch_watch" "$record" 1000 -- wine "$out/duvrel/duvrel.exe")" || true
  else
    line="$("$out/launch_watch" - 1000 -- wine "$out/bare.exe")" || true
  fi
  pid="$(echo "$line" | awk '{print $2}')"
  window="$(echo "$line" | awk '{print $4}')"
  nav="$(echo "$line" | awk '{print $6}')"
  [ "$name" = bare ] && nav=""
  if [ "$round" -le "$idle_runs" ] && [ -n "$pid" ]; then
    sleep 1  # let the start-up work end before the idle window
    local c0 s0
    c0=$(cpu_ticks "$pid") s0=$(cpu_ticks "${server_pid:-0}")
    sleep 10
    idle=$(( ($(cpu_ticks "$pid") - c0) * 1000 / ticks_per_second ))
    server_idle=$(( ($(cpu_ticks "${server_pid:-0}") - s0) * 1000 / ticks_per_second ))
    rss="$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)"
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$round" "$name" "$window" "$nav" "$idle" "$server_idle" "$rss" >>"$results"
  echo "bench-startup: round $round $name: window ${window} ms${nav:+, navigation ${nav} ms}${idle:+, idle CPU ${idle} ms (wineserver ${server_idle} ms), RSS ${rss} KiB}"
  if [ -n "$pid" ]; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  # Wine needs a moment to tear the killed program down; too short a pause slows the next start.
  sleep "$pause"
}

for round in $(seq "$runs"); do
  if [ $((round % 2)) = 1 ]; then order="bare duvrel"; else order="duvrel bare"; fi
  for name in $order; do run_one "$round" "$name"; done
done

python3 - "$results" <<'EOF' | tee "$out/report.txt"
import csv, statistics, sys
rows = list(csv.DictReader(open(sys.argv[1]), delimiter='\t'))
def values(program, key):
    return [float(r[key]) for r in rows if r['program'] == program and r[key] not in ('', None) and float(r[key]) >= 0]
def med(program, key):
    v = values(program, key)
    return statistics.median(v) if v else float('nan')
bare, duvrel = med('bare', 'window_ms'), med('duvrel', 'window_ms')
print(f"runs: {len(values('bare', 'window_ms'))} bare, {len(values('duvrel', 'window_ms'))} duvrel (window seen)")
print(f"time to visible window, median: bare {bare:.0f} ms, duvrel {duvrel:.0f} ms, ratio {duvrel / bare:.2f} (+{duvrel - bare:.0f} ms)")
for p in ('bare', 'duvrel'):
    v = values(p, 'window_ms')
    if v: print(f"  {p}: min {min(v):.0f}, max {max(v):.0f} ms")
print(f"time to first navigation, median: duvrel {med('duvrel', 'navigation_ms'):.0f} ms")
for p in ('bare', 'duvrel'):
    print(f"idle 10 s, median: {p} CPU {med(p, 'idle_cpu_ms'):.0f} ms, wineserver {med(p, 'idle_server_cpu_ms'):.0f} ms, "
          f"resident {med(p, 'rss_kib') / 1024:.1f} MiB ({len(values(p, 'rss_kib'))} runs)")
EOF
