#!/usr/bin/env bash
# Soak through Chromium: the development host (headless) shows bench/soak/page.html, which makes
# bridge calls over both transports, wrong-key requests and local-origin fetches, while this script
# samples resident memory every second: the development host and Chromium's browser process, each
# on its own, and all of Chromium's processes together. Not part of the test run.
#   scripts/soak.sh [--calls N] [--wrong N] [--fetches N] [--workers N] [--limit SECONDS] [--out DIR]
# Defaults are the full workload (100,000 calls, 100,000 wrong-key requests, 10,000 fetches),
# bounded by --limit (default and maximum 1800 s). Writes DIR/memory.csv, DIR/console.txt,
# DIR/report.txt and DIR/memory.png (with gnuplot). Needs build/host's duvrel_soak_host: the
# development host whose first endpoint request fails, which puts the page's second frame onto
# the message channel (bench/soak/soak_host.cpp).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
calls=100000 wrong=100000 fetches=10000 workers=8 limit=1800 out="$root/build/soak"
while [ $# -gt 0 ]; do
  case "$1" in
  --calls) calls="$2"; shift 2 ;;
  --wrong) wrong="$2"; shift 2 ;;
  --fetches) fetches="$2"; shift 2 ;;
  --workers) workers="$2"; shift 2 ;;
  --limit) limit="$2"; shift 2 ;;
  --out) out="$2"; shift 2 ;;
  *) echo "usage: $0 [--calls N] [--wrong N] [--fetches N] [--workers N] [--limit S] [--out DIR]" >&2; exit 2 ;;
  esac
done
[ "$limit" -le 1800 ] || { echo "soak: --limit is at most 1800 seconds" >&2; exit 2; }
devhost="$root/build/host/bench/duvrel_soak_host"
[ -x "$devhost" ] || { echo "soak: build duvrel_soak_host first (cmake --preset host; cmake --build build/host --target duvrel_soak_host)" >&2; exit 1; }
mkdir -p "$out"
out="$(cd "$out" && pwd)"

# The page comes from a loopback server of Python's standard library, on a free port.
server_log="$out/server.log"
python3 -m http.server --bind 127.0.0.1 --directory "$root/bench/soak" 0 >"$server_log" 2>&1 &
server=$!
devhost_pid=""
cleanup() {
  [ -n "$devhost_pid" ] && kill "$devhost_pid" 2>/dev/null && wait "$devhost_pid" 2>/dev/null
  kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true
}
trap cleanup EXIT
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$server_log" | head -n1)"
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "soak: the page server did not start" >&2; exit 1; }
url="http://127.0.0.1:$port/page.html?calls=$calls&wrong=$wrong&fetches=$fetches&workers=$workers"

console="$out/console.txt"
"$devhost" "$url" "$limit" >"$console" 2>"$out/devhost-stderr.txt" &
devhost_pid=$!
echo "soak: $calls calls, $wrong wrong-key requests, $fetches fetches, $workers in flight, at most ${limit}s; $url"
csv="$out/memory.csv"
warm_at="$(python3 "$root/bench/soak/sample_memory.py" "$devhost_pid" "$console" "$csv" "$((limit + 30))")"
grep -o 'soak: \(done\|error\).*' "$console" | tail -n1 || echo "soak: the page did not finish within ${limit}s"

# Memory after warm-up: the median of the 5 samples after the page reported 20 % of the work done;
# at the end: the median of the last 5 samples.
report="$out/report.txt"
python3 - "$csv" "${warm_at:-0}" "$console" >"$report" <<'EOF'
import csv, json, statistics, sys
rows = [r for r in csv.DictReader(open(sys.argv[1]))]
warm = int(sys.argv[2])
done = [l[l.index('soak: done'):] for l in open(sys.argv[3]) if 'soak: done' in l]
def med(rs, key): return statistics.median(int(r[key]) for r in rs) if rs else 0
after = [r for r in rows if float(r['second']) >= warm][:5]
end = rows[-5:]
print(f"samples: {len(rows)} over {rows[-1]['second'] if rows else 0} s (one a second), warm-up mark at {warm} s")
for key, name in [('devhost_kib', 'development host'), ('browser_kib', "Chromium's browser process"),
                  ('chromium_all_kib', 'all Chromium processes')]:
    a, b = med(after, key), med(end, key)
    change = (b - a) / a * 100 if a else float('nan')
    print(f"{name}: after warm-up {a/1024:.1f} MiB, at the end {b/1024:.1f} MiB ({change:+.1f} %)")
if done:
    result = json.loads(done[-1][len('soak: done '):])
    print(f"run: {result['seconds']} s, {result['calls_per_second']} calls/s, "
          f"{result['requests_per_second']} requests/s in all")
    print("settled:", json.dumps(result['settled']), " not settled:", json.dumps(result['unsettled']))
    print("outcomes:", json.dumps(result['outcomes'], indent=1))
else:
    print("the page did not report a result")
EOF
# The frame's first call must have moved it onto the message channel (the bridge says so once).
echo "documents moved onto the message channel: $(grep -c 'request endpoint failed' "$console" || true) (expected 1)" >>"$report"
cat "$report"

if command -v gnuplot >/dev/null; then
  gnuplot <<EOF
set terminal pngcairo size 900,480 noenhanced
set output "$out/memory.png"
set datafile separator ","
set key bottom right
set xlabel "seconds"
set ylabel "Chromium, resident (MiB)"
set y2label "development host, resident (MiB)"
set yrange [0:*]
set y2range [0:*]
set ytics nomirror
set y2tics
set title "Soak through Chromium: resident memory"
plot "$csv" using 1:(\$4/1024) skip 1 with lines lw 2 title "all Chromium processes", \
     "$csv" using 1:(\$3/1024) skip 1 with lines lw 2 title "Chromium browser process", \
     "$csv" using 1:(\$2/1024) skip 1 axes x1y2 with lines lw 2 title "development host (right axis)"
EOF
  echo "soak: plot in $out/memory.png"
else
  echo "soak: no gnuplot, no plot (scripts/setup.sh installs it)"
fi
