#!/usr/bin/env bash
# The runtime's start of its companion from folders of every path length from 20 to 120
# characters, each name with spaces and non-ASCII letters: the host, the runtime DLL, the
# companion and the served site all sit in the folder, so every path the runtime hands on grows
# with it. Each start must create the environment (the companion connected back and its browser
# started), close none of the host's handles and leave it able to make a window. Under Wine 8 the
# start once closed whichever handle of the host's had the value the served setting's length left
# on the stack (see the README's runtime section); this sweep runs over that.
#   companion_start_folders_test.sh HOST RUNTIME_DLL COMPANION SITE
set -uo pipefail
host="$1" runtime="$2" companion="$3" site="$4"
scripts="$(cd "$(dirname "$0")/../../scripts" && pwd)"
if [ "$companion" = unset ]; then
  echo "SKIP: no relay companion (configure with -DDUVREL_RELAY_COMPANION=<host build>/tools/relay/duvrel-relay, as scripts/test.sh does)"
  exit 77
fi
[ -x "$companion" ] || { echo "FAIL: no companion at $companion"; exit 1; }
# A short root, so that the shortest folder fits: "/tmp/dv.XXXX" is 12 characters.
root="$(mktemp -d /tmp/dv.XXXX)"
trap 'rm -rf "$root"' EXIT
cp "$host" "$root/host.exe"
cp "$runtime" "$root/WebView2Loader.dll"
cp -r "$site" "$root/site"

# The folder whose path is exactly LENGTH characters: the root, a slash, then a name cut from a
# pattern with a space and non-ASCII letters in its first seven characters.
folder_of_length() {
  python3 -c '
import sys
root, length = sys.argv[1], int(sys.argv[2])
pattern = "é ü 本·folder with spaces — "
need = length - len(root) - 1
# Win32 drops a trailing space from a path, so a cut that ends in one ends in letters instead.
name = (pattern * (need // len(pattern) + 1))[:need].rstrip()
name += "x" * (need - len(name))
print(root + "/" + name)' "$root" "$1"
}

failures=0 started=$(date +%s)
for length in $(seq 20 120); do
  folder="$(folder_of_length "$length")"
  got=$(python3 -c 'import sys; print(len(sys.argv[1]))' "$folder")
  [ "$got" = "$length" ] || { echo "FAIL: folder of $got characters for $length"; failures=$((failures + 1)); continue; }
  mkdir -p "$folder"
  ln "$root/host.exe" "$root/WebView2Loader.dll" "$folder/"
  ln -s "$companion" "$folder/duvrel-relay"
  ln -s "$root/site" "$folder/site"
  out="$(DUVREL_CHROMIUM_COMPANION="$folder/duvrel-relay" \
    DUVREL_CHROMIUM_SERVE="https://app.example=$folder/site" \
    timeout 90 "$scripts/wine-run.sh" "$folder/host.exe" 2>&1)"
  status=$?
  if [ "$status" = 0 ]; then
    echo "ok: $length characters ($folder)"
  else
    echo "FAIL: $length characters ($folder), status $status:"
    grep -v '^it looks like wine32\|^multiarch\|^execute "dpkg\|^apt-get install' <<<"$out" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
  rm -rf "$folder"
done
echo "101 folders in $(($(date +%s) - started)) s, $failures failed"
[ "$failures" = 0 ]
