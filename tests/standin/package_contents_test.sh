#!/usr/bin/env bash
# The package folder holds exactly Microsoft's loader, its licence, the third-party notices and the
# program, the program
# stripped of its symbols and otherwise byte for byte the build's (time stamp included, so a
# package made twice is the same file).
#   package_contents_test.sh PACKAGE LOADER LICENCE BUILT_EXE STRIP OBJDUMP NOTICES
set -euo pipefail
package="$1" loader="$2" licence="$3" built="$4" strip="$5" objdump="$6" notices="$7"
fail() { echo "package_contents: $*" >&2; exit 1; }

cmp "$package/WebView2Loader.dll" "$loader" || fail "the loader is not Microsoft's"
cmp "$package/WebView2Loader-LICENSE.txt" "$licence" || fail "the licence text differs"
cmp "$package/THIRD-PARTY-NOTICES.txt" "$notices" || fail "the notices differ from the build's"
[ "$(ls "$package" | wc -l)" = 4 ] || fail "unexpected files: $(ls "$package" | tr '\n' ' ')"

# Symbol-table entries ("[  0](sec ...") that objdump lists.
symbols() { "$objdump" -t "$1" | grep -c '^\[' || true; }
[ "$(symbols "$built")" -gt 0 ] || fail "the built program has no symbols to strip (test fixture)"
[ "$(symbols "$package/duvrel.exe")" = 0 ] || fail "the shipped program still carries symbols"
expected="$(mktemp)"
trap 'rm -f "$expected"' EXIT
SOURCE_DATE_EPOCH=0 "$strip" --strip-all -o "$expected" "$built"
cmp "$package/duvrel.exe" "$expected" || fail "the shipped program is not the stripped build"
built_size=$(stat -c %s "$built") shipped_size=$(stat -c %s "$package/duvrel.exe")
echo "package_contents: duvrel.exe $built_size bytes built, $shipped_size bytes shipped"
