#!/usr/bin/env bash
# Fails when a tracked C or C++ file differs from the repository's .clang-format. The style is
# that of Debian 12's clang-format 14 (installed by scripts/setup.sh); other versions format some
# constructs differently, so a different one is refused rather than trusted.
set -euo pipefail
cd "$(dirname "$0")/.."

tool=${CLANG_FORMAT:-clang-format}
version=$("$tool" --version)
case "$version" in
  *"version 14."*) ;;
  *) echo "check-format: needs clang-format 14, found: $version" >&2; exit 1 ;;
esac

mapfile -t files < <(git ls-files '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! "$tool" --dry-run --Werror "${files[@]}" 2>"$report"; then
  grep -o '^[^ :][^:]*:[0-9]*:[0-9]*: error' "$report" | cut -d: -f1 | sort -u |
    sed 's/^/check-format: differs: /' >&2
  echo "check-format: run '$tool -i' on the files above" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"
