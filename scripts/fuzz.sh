#!/usr/bin/env bash
# Builds one libFuzzer target with the `fuzz` preset and runs it for a while.
#
#   scripts/fuzz.sh <name> [seconds]      (seconds defaults to 60)
#
# fuzz/<name>_fuzz.cpp is built by CMake (fuzz/CMakeLists.txt: clang, ASan + UBSan, linked with
# the layer it feeds), then fuzzed with a persistent corpus in build/fuzz/runs/<name>/corpus.
# Crash inputs are written to build/fuzz/runs/<name>/ and the script exits non-zero.
# Optional inputs: fuzz/<name>.dict (libFuzzer dictionary), fuzz/seeds/<name>/ (seed inputs).
set -euo pipefail

usage() { echo "usage: $0 <name> [seconds]" >&2; exit 2; }
[ $# -ge 1 ] && [ $# -le 2 ] || usage
name=$1
seconds=${2:-60}
[[ $name =~ ^[A-Za-z0-9_]+$ ]] || usage
[[ $seconds =~ ^[0-9]+$ ]] || usage

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

[ -f "fuzz/${name}_fuzz.cpp" ] || { echo "fuzz: fuzz/${name}_fuzz.cpp not found" >&2; exit 2; }
command -v clang++ >/dev/null || { echo "fuzz: clang++ not found (scripts/setup.sh installs it)" >&2; exit 2; }

echo "fuzz: building ${name}_fuzz (preset fuzz)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2 --target "${name}_fuzz"
binary=build/fuzz/fuzz/${name}_fuzz

out=build/fuzz/runs/$name
mkdir -p "$out/corpus"
corpora=("$out/corpus")
[ -d "fuzz/seeds/$name" ] && corpora+=("fuzz/seeds/$name")
options=(-max_total_time="$seconds" -max_len=4096 -print_final_stats=1 -artifact_prefix="$out/")
[ -f "fuzz/$name.dict" ] && options+=(-dict="fuzz/$name.dict")

echo "fuzz: running $name for ${seconds}s (corpus $out/corpus)"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
set +e
"$binary" "${options[@]}" "${corpora[@]}"
status=$?
set -e
if [ $status -eq 0 ]; then
  echo "fuzz: $name finished without findings"
else
  echo "fuzz: $name stopped with status $status; see the crash input in $out/" >&2
fi
exit $status
