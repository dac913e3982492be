#!/usr/bin/env bash
# scripts/build-mingw-deps.sh derives its private deb-src entries from the machine's apt
# configuration: one-line entries (in sources.list and .list files) and deb822 .sources stanzas of
# the machine's own suite become deb-src with their options kept; other suites, disabled stanzas
# and existing deb-src lines are left out; no usable entry at all is an error.
#   deps_sources_test.sh BUILD_MINGW_DEPS
set -uo pipefail
script="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
mkdir -p "$work/parts" "$work/out" "$work/empty-parts" "$work/out2"
cat >"$work/sources.list" <<LIST
# a comment
deb [signed-by=/usr/share/keyrings/one.gpg arch=amd64] http://one.invalid/debian $codename main contrib
deb http://one.invalid/debian $codename-updates main
deb-src http://one.invalid/debian $codename main
LIST
cat >"$work/parts/extra.list" <<LIST
deb http://two.invalid/debian $codename main  # trailing comment
LIST
cat >"$work/parts/disabled.list.save" <<LIST
deb http://three.invalid/debian $codename main
LIST
cat >"$work/parts/main.sources" <<SOURCES
Types: deb
URIs: http://four.invalid/debian
Suites: $codename $codename-updates
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 abc
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb
Enabled: no
URIs: http://five.invalid/debian
Suites: $codename
Components: main

Types: deb deb-src
URIs: http://six.invalid/debian
Suites: $codename
Components: main

Types: deb
URIs: http://seven.invalid/other
Suites: nodistro
Components: main
SOURCES
conf() {  # SOURCELIST PARTS
  printf 'Dir::Etc::sourcelist "%s";\nDir::Etc::sourceparts "%s";\n' "$1" "$2" >"$work/apt.conf"
}
conf "$work/sources.list" "$work/parts"
APT_CONFIG="$work/apt.conf" DUVREL_DEPS_CACHE="$work/cache" bash "$script" --sources-only "$work/out" ||
  fail "derivation failed"
expected_list="deb-src [signed-by=/usr/share/keyrings/one.gpg arch=amd64] http://one.invalid/debian $codename main contrib
deb-src http://two.invalid/debian $codename main"
[ "$(cat "$work/out/src.list")" = "$expected_list" ] || fail "one-line entries: $(cat "$work/out/src.list")"
expected_sources="Types: deb-src
URIs: http://four.invalid/debian
Suites: $codename
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 abc
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb-src
URIs: http://six.invalid/debian
Suites: $codename
Components: main"
[ "$(cat "$work/out/src.sources")" = "$expected_sources" ] || fail "deb822 stanzas: $(cat "$work/out/src.sources")"

# Nothing usable: a clear error, not an empty list that fails later.
printf 'deb http://one.invalid/debian not-%s main\n' "$codename" >"$work/other.list"
conf "$work/other.list" "$work/empty-parts"
if APT_CONFIG="$work/apt.conf" DUVREL_DEPS_CACHE="$work/cache" bash "$script" --sources-only "$work/out2" 2>"$work/err"; then
  fail "no usable entry accepted"
fi
grep -q "no apt source for $codename" "$work/err" || fail "message: $(cat "$work/err")"
[ "$failures" = 0 ] && echo "deb-src derivation: all passed"
exit $((failures > 0))
