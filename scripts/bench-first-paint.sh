#!/usr/bin/env bash
# Start to first painted frame of the demo: duvrel.exe under Wine with the Chromium-backed runtime,
# beside the development host on the same Chromium (duvrel_startup_time 1 --serve demo --headless),
# interleaved. Not part of the test run.
#   scripts/bench-first-paint.sh [--runs N] [--pause SECONDS] [--build DIR] [--out DIR]
# One Wine session (1920 x 1080 at 96 dpi; restarted once after its first boot so the RPC service
# runs) for the whole series, with a hidden bare window keeping Wine's desktop warm. Each round runs
# both, the order flipping every round, N rounds (default 10). Duvrel is timed from just before
# `wine duvrel.exe` starts (the system clock, read here) to the runtime's record of the first frame
# painted into the web view's window (the same clock, read by the runtime: under Wine
# GetSystemTimePreciseAsFileTime is the host's real-time clock), and is then closed with WM_CLOSE.
# The development host is timed by duvrel_startup_time: from just before it sets up the browser to
# the page's own first-paint entry (performance.timeOrigin + startTime, the same clock). Needs
# DIR/host (duvrel-relay, duvrel_startup_time) and DIR/windows (duvrel, duvrel_chromium_runtime,
# duvrel_window_message); DIR defaults to build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs=10 pause=2 build="$root/build" out=""
while [ $# -gt 0 ]; do
  case "$1" in
  --runs) runs="$2"; shift 2 ;;
  --pause) pause="$2"; shift 2 ;;
  --build) build="$(cd "$2" && pwd)"; shift 2 ;;
  --out) out="$2"; shift 2 ;;
  *) echo "usage: $0 [--runs N] [--pause S] [--build DIR] [--out DIR]" >&2; exit 2 ;;
  esac
done
[ "$runs" -ge 1 ] && [ "$runs" -le 50 ] || { echo "bench-first-paint: --runs 1..50" >&2; exit 2; }
out="${out:-$build/bench-first-paint}"
exe="$build/windows/src/shell/win32/duvrel.exe"
runtime="$build/windows/tools/webview2_runtime/chromium/runtime/WebView2Loader.dll"
message="$build/windows/tests/chromium_runtime/duvrel_window_message.exe"
relay="$build/host/tools/relay/duvrel-relay"
devhost_time="$build/host/tests/browser/duvrel_startup_time"
for f in "$exe" "$runtime" "$message" "$relay" "$devhost_time"; do
  [ -e "$f" ] || { echo "bench-first-paint: $f missing (build the host and windows presets)" >&2; exit 1; }
done
mkdir -p "$out"
out="$(cd "$out" && pwd)"
session="$out/session"
work="$out/duvrel"
rm -rf "$work"
mkdir -p "$work"
cp "$exe" "$runtime" "$work/"
x86_64-w64-mingw32-gcc -O2 -s -municode -mwindows -o "$out/bare.exe" "$root/bench/startup/bare_window.c"

. "$root/scripts/bench-wine-session.sh"
bench_wine_session "$session" "$out/bare.exe"

export DUVREL_CHROMIUM_COMPANION="$relay"
export DUVREL_CHROMIUM_SERVE="https://app.duvrelstudy.com=$root/demo"
record="$work/record.jsonl"
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
results="$out/runs.tsv"
printf 'round\tprogram\tfirst_paint_ms\tprocess_to_paint_ms\n' >"$results"
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"

run_duvrel() {
  local round="$1" started line paint="" process=""
  rm -f "$record"
  started="$(now_ms)"
  DUVREL_STANDIN_RECORD="$record" wine "$work/duvrel.exe" >"$work/out.txt" 2>&1 &
  local program=$!
  for _ in $(seq 1500); do
    line="$(grep -m1 '"event":"first_paint"' "$record" 2>/dev/null || true)"
    [ -n "$line" ] && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.02
  done
  if [ -n "$line" ]; then
    paint="$(python3 -c 'import json,sys; r=json.loads(sys.argv[1]); print(round(r["epoch_ms"] - float(sys.argv[2])), r["ms_since_process_start"])' "$line" "$started")"
    process="${paint#* }" paint="${paint% *}"
  fi
  wine "$message" close >/dev/null 2>&1 || kill -KILL "$program" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  printf '%s\tduvrel\t%s\t%s\n' "$round" "$paint" "$process" >>"$results"
  echo "bench-first-paint: round $round duvrel: ${paint:-?} ms (${process:-?} ms after the process start)"
}

run_devhost() {
  local round="$1" paint
  paint="$(cd "$root" && "$devhost_time" 1 --serve demo --headless 2>&1 | sed -n 's/^run 1: \([0-9]*\) ms$/\1/p')"
  printf '%s\tdevhost\t%s\t\n' "$round" "$paint" >>"$results"
  echo "bench-first-paint: round $round devhost: ${paint:-?} ms"
}

for round in $(seq "$runs"); do
  if [ $((round % 2)) = 1 ]; then order="devhost duvrel"; else order="duvrel devhost"; fi
  for name in $order; do
    "run_$name" "$round"
    sleep "$pause"
  done
done
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$results" "$load_before" "$load_after" "$(nproc)" <<'PY' | tee "$out/report.txt"
import csv, statistics, sys
rows = list(csv.DictReader(open(sys.argv[1]), delimiter='\t'))
def values(program, key='first_paint_ms'):
    return [float(r[key]) for r in rows if r['program'] == program and r[key]]
d, h = values('duvrel'), values('devhost')
print(f"load average before {sys.argv[2]}, after {sys.argv[3]} ({sys.argv[4]} cores)")
print(f"runs: {len(d)} duvrel, {len(h)} devhost (with a first paint)")
if d and h:
    md, mh = statistics.median(d), statistics.median(h)
    print(f"start to first paint, median: duvrel {md:.0f} ms, devhost {mh:.0f} ms, ratio {md / mh:.2f} (+{md - mh:.0f} ms)")
    print(f"  duvrel: min {min(d):.0f}, max {max(d):.0f} ms; devhost: min {min(h):.0f}, max {max(h):.0f} ms")
    p = values('duvrel', 'process_to_paint_ms')
    if p: print(f"  duvrel from its process's start (Wine's count), median {statistics.median(p):.0f} ms")
PY
