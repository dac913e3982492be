#!/usr/bin/env bash
# Builds one libFuzzer target and runs it for a while.
#
#   scripts/fuzz.sh <name> [seconds]      (seconds defaults to 60)
#
# Compiles fuzz/<name>_fuzz.cpp with clang++ and ASan/UBSan together with the portable core
# sources, then fuzzes with a persistent corpus in build/fuzz/<name>/corpus. Crash inputs are
# written to build/fuzz/<name>/ and the script exits non-zero.
#
# The sources linked in are, first match wins:
#   FUZZ_SOURCES="a.cpp b.cpp"  (environment; paths relative to the repository root)
#   fuzz/<name>.sources         (one path or glob per line; '#' starts a comment)
#   every src/{common,net,manifest,bridge}/*.cpp that does not use Windows headers.
# Extra flags: FUZZ_CXXFLAGS (e.g. more -I for generated headers), FUZZ_LDFLAGS (libraries);
# fuzz/<name>.ldflags, when present, holds a target's own libraries on one line.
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

target=fuzz/${name}_fuzz.cpp
[ -f "$target" ] || { echo "fuzz: $target not found" >&2; exit 2; }
command -v clang++ >/dev/null || { echo "fuzz: clang++ not found (apt-get install clang)" >&2; exit 2; }

uses_windows() {
  case $1 in *_win32.cpp) return 0 ;; esac
  grep -qiE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](windows|winuser|winbase|wrl|objbase|combaseapi|bcrypt|shlobj|shellapi|dwmapi|shellscalingapi|webview2)' "$1"
}

sources=()
if [ -n "${FUZZ_SOURCES:-}" ]; then
  read -r -a sources <<<"$FUZZ_SOURCES"
elif [ -f "fuzz/$name.sources" ]; then
  while IFS= read -r line; do
    line=${line%%#*}
    line=$(echo "$line" | xargs)  # trim
    [ -n "$line" ] || continue
    # Unquoted on purpose: a line may be a glob.
    for f in $line; do [ -f "$f" ] && sources+=("$f"); done
  done <"fuzz/$name.sources"
else
  shopt -s nullglob
  for f in src/common/*.cpp src/net/*.cpp src/manifest/*.cpp src/bridge/*.cpp; do
    uses_windows "$f" || sources+=("$f")
  done
  shopt -u nullglob
fi

out=build/fuzz/$name
mkdir -p "$out/corpus"
binary=$out/${name}_fuzz

ldflags=${FUZZ_LDFLAGS:-}
[ -f "fuzz/$name.ldflags" ] && ldflags="$ldflags $(grep -v '^#' "fuzz/$name.ldflags" | xargs)"

includes=(-Isrc)
# Headers the CMake configure step generates (build settings), when a host build exists.
[ -d build/host/generated ] && includes+=(-Ibuild/host/generated)

echo "fuzz: building $binary from $target and ${#sources[@]} source file(s)"
# shellcheck disable=SC2086
clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  "${includes[@]}" ${FUZZ_CXXFLAGS:-} \
  "$target" "${sources[@]}" \
  -o "$binary" $ldflags -pthread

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
