#!/usr/bin/env bash
# Builds the release twice from fresh clones of one commit, in two differently named folders one
# after the other, and compares every release file and the package's duvrel.exe byte for byte;
# diffoscope shows the first difference. Exit status 0 when all are identical.
#   scripts/check-reproducible.sh [--patch FILE] [--keep] [REV]     (REV: default HEAD)
# --patch applies FILE to both clones (to show that the check fails when a cause of difference
# is put back); --keep leaves the clones in the work folder. DUVREL_JOBS: parallel jobs (2).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
patch="" keep=0 rev=HEAD
while [ $# -gt 0 ]; do
  case "$1" in
    --patch) patch="$(realpath "$2")"; shift 2 ;;
    --keep) keep=1; shift ;;
    *) rev="$1"; shift ;;
  esac
done
commit="$(git -C "$repo" rev-parse --verify "$rev^{commit}")"
work="$(mktemp -d "${TMPDIR:-/tmp}/duvrel-repro.XXXXXX")"
[ "$keep" = 1 ] || trap 'rm -rf "$work"' EXIT
start=$(date +%s)

build() {  # FOLDER
  local tree="$work/$1"
  git clone -q "$repo" "$tree"
  git -C "$tree" checkout -q --detach "$commit"
  [ -z "$patch" ] || git -C "$tree" apply "$patch"
  echo "check-reproducible: building $commit in $tree ($(date -u +%H:%M:%S))"
  (cd "$tree" && cmake --preset windows >"$tree.configure.log" 2>&1 &&
     cmake --build --preset windows -j"${DUVREL_JOBS:-2}" --target release >"$tree.build.log" 2>&1) ||
    { echo "check-reproducible: the build in $tree failed:" >&2; tail -n 20 "$tree.build.log" "$tree.configure.log" >&2; exit 2; }
}
build first
build second-build-elsewhere

a="$work/first/build/windows" b="$work/second-build-elsewhere/build/windows"
compared=0 differ=()
while IFS= read -r f; do
  compared=$((compared + 1))
  cmp -s "$a/$f" "$b/$f" || differ+=("$f")
done < <(cd "$a" && { find release -type f; echo package/duvrel.exe; } | LC_ALL=C sort)
[ "$(cd "$a" && find release -type f | LC_ALL=C sort)" = "$(cd "$b" && find release -type f | LC_ALL=C sort)" ] ||
  differ+=("(the two release folders hold different files)")

echo "check-reproducible: $compared files compared in $(( $(date +%s) - start )) s"
if [ ${#differ[@]} = 0 ]; then
  echo "check-reproducible: identical"
  exit 0
fi
printf 'check-reproducible: differs: %s\n' "${differ[@]}"
first="${differ[0]}"
if [ -f "$a/$first" ] && command -v diffoscope >/dev/null; then
  diffoscope --text - "$a/$first" "$b/$first" 2>/dev/null | head -n 40
fi
exit 1
