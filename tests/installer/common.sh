# Shared by the installer tests: the Wine session, path helpers and the failure counter.
session="${DUVREL_WINE_SESSION:?DUVREL_WINE_SESSION names the Wine session folder}"
wine_run="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/wine-run.sh"
runtime_client='Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
failures=0
case_name=""
fail() { echo "FAIL [$case_name]: $*" >&2; failures=$((failures + 1)); }
w() { "$wine_run" "$@"; }
# Linux path -> Wine path on drive Z:.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
# Wine path -> Linux path in the session's prefix.
unixpath() { WINEPREFIX="$session/prefix" WINEDEBUG=-all winepath -u "$1" 2>/dev/null; }
winenv() { w cmd /c "echo %$1%" 2>/dev/null | tr -d '\r'; }
reg_value() {  # KEY NAME -> the value's data, empty when absent
  w reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^  /, ""); print }'
}
key_exists() { w reg query "$1" >/dev/null 2>&1; }
now() { date +%s.%N; }
elapsed() { printf '%.1f' "$(echo "$(now) - $1" | bc)"; }
