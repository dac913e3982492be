#!/usr/bin/env bash
# Input latency of duvrel.exe under Wine with the Chromium-backed runtime: from an X event sent as a
# user's would come (XTEST, bench/latency/x_input.py) to the page's event (bench/latency/home.html),
# both on the system clock. Not part of the test run.
#   scripts/bench-input-latency.sh [--count N] [--pause SECONDS] [--build DIR] [--out DIR]
# N clicks (default 30) on the page's text field, then N presses of a letter into it. Each X event is
# timed by the system clock just before it is flushed to the X server; each page event by
# performance.timeOrigin + event.timeStamp (epoch ms: the browser stamps an input event when it
# reaches the browser, and the page's time origin is the system clock at its navigation), and by
# performance.timeOrigin + performance.now() when the page's handler ran. Pairs:
# button press -> mousedown, button release -> click, key press -> keydown and -> input. Needs
# DIR/host (duvrel-relay) and DIR/windows (duvrel, duvrel_chromium_runtime, duvrel_window_message);
# DIR defaults to build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
count=30 pause=0.3 build="$root/build" out=""
while [ $# -gt 0 ]; do
  case "$1" in
  --count) count="$2"; shift 2 ;;
  --pause) pause="$2"; shift 2 ;;
  --build) build="$(cd "$2" && pwd)"; shift 2 ;;
  --out) out="$2"; shift 2 ;;
  *) echo "usage: $0 [--count N] [--pause S] [--build DIR] [--out DIR]" >&2; exit 2 ;;
  esac
done
out="${out:-$build/bench-input-latency}"
exe="$build/windows/src/shell/win32/duvrel.exe"
runtime="$build/windows/tools/webview2_runtime/chromium/runtime/WebView2Loader.dll"
message="$build/windows/tests/chromium_runtime/duvrel_window_message.exe"
relay="$build/host/tools/relay/duvrel-relay"
for f in "$exe" "$runtime" "$message" "$relay"; do
  [ -e "$f" ] || { echo "bench-input-latency: $f missing (build the host and windows presets)" >&2; exit 1; }
done
mkdir -p "$out"
out="$(cd "$out" && pwd)"
session="$out/session"
work="$out/duvrel"
rm -rf "$work"
mkdir -p "$work"
cp "$exe" "$runtime" "$work/"
. "$root/scripts/bench-wine-session.sh"
bench_wine_session "$session"
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"

export DUVREL_CHROMIUM_COMPANION="$relay"
export DUVREL_CHROMIUM_SERVE="https://app.duvrelstudy.com=$root/bench/latency"
export DUVREL_CHROMIUM_CONSOLE="$work/console.txt"
export DUVREL_STANDIN_RECORD="$work/record.jsonl"
wine "$work/duvrel.exe" >"$work/out.txt" 2>&1 &
program=$!
for _ in $(seq 300); do
  grep -q '"event":"first_paint"' "$work/record.jsonl" 2>/dev/null &&
    grep -q '^console.log: latency: ready' "$work/console.txt" 2>/dev/null && break
  sleep 0.1
done
read -r left top < <(grep '"event":"screen_view"' "$work/record.jsonl" | tail -n1 |
  python3 -c 'import json,sys; r=json.loads(sys.stdin.read()); print(r["left"], r["top"])')
read -r fx fy < <(sed -n 's/^console.log: latency: ready \([0-9]*\) \([0-9]*\)$/\1 \2/p' "$work/console.txt")
window="$(xdotool search --onlyvisible --name '^Duvrel' | head -n1)"
xdotool windowfocus --sync "$window"
/usr/bin/python3 "$root/tests/chromium_runtime/take_focus.py" "$window"
sleep 0.5
/usr/bin/python3 "$root/bench/latency/x_input.py" click $((left + fx)) $((top + fy)) "$count" "$pause" >"$work/clicks.txt"
/usr/bin/python3 "$root/bench/latency/x_input.py" key a "$count" "$pause" >"$work/keys.txt"
sleep 1
wine "$message" close >/dev/null 2>&1 || true
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$program" 2>/dev/null || true
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$work" "$load_before" "$load_after" "$(nproc)" <<'PY' | tee "$out/report.txt"
import statistics, sys
work = sys.argv[1]
def sent(name, kind):
    return [float(l.split()[1]) for l in open(f"{work}/{name}") if l.startswith(kind)]
page = {}
for l in open(f"{work}/console.txt"):
    parts = l.split()
    if l.startswith("console.log: latency: ") and parts[2] != "ready":
        page.setdefault(parts[2], []).append((float(parts[3]), float(parts[4])))
print(f"load average before {sys.argv[2]}, after {sys.argv[3]} ({sys.argv[4]} cores)")
for label, xs, event in (("button press -> mousedown", sent("clicks.txt", "press"), "mousedown"),
                         ("button release -> click", sent("clicks.txt", "release"), "click"),
                         ("key press -> keydown", sent("keys.txt", "press"), "keydown"),
                         ("key press -> input", sent("keys.txt", "press"), "input")):
    ys = page.get(event, [])
    if len(ys) != len(xs):
        print(f"{label}: {len(xs)} sent, {len(ys)} seen by the page: not paired")
        continue
    for what, pick in (("time stamp", 0), ("handler ran", 1)):
        d = sorted(y[pick] - x for x, y in zip(xs, ys))
        print(f"{label} ({what}): median {statistics.median(d):.1f} ms, "
              f"90th percentile {d[int(len(d) * 0.9) - 1]:.1f} ms, min {d[0]:.1f}, max {d[-1]:.1f} "
              f"({len(d)} events)")
PY
