#!/usr/bin/env bash
# Cross-builds the third-party pieces the Windows build links statically: brotli's decoder (from
# Debian's own source package) and GoogleTest (from Debian's googletest sources). The results are
# cached outside the source tree, so a fresh clone reuses them.
set -euo pipefail

CACHE="${DUVREL_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/duvrel-mingw-deps}"
PREFIX="$CACHE/x86_64-w64-mingw32"
CC=x86_64-w64-mingw32-gcc-posix
CXX=x86_64-w64-mingw32-g++-posix
AR=x86_64-w64-mingw32-ar
mkdir -p "$PREFIX/lib" "$PREFIX/include"

# What the release records about the brotli it ships: the source package's version, where apt
# fetched it from, and its licence text (THIRD-PARTY-NOTICES.txt and the bill of materials).
BROTLI_META="$PREFIX/share/duvrel-deps/brotli"

# deb-src entries for Debian's own suite, derived from the machine's apt configuration (one-line
# .list files and deb822 .sources files alike), so no package-source host is written here.
derive_deb_src() {  # OUT_DIR
  local sourcelist sourceparts codename
  eval "$(apt-config shell sourcelist Dir::Etc::sourcelist/f sourceparts Dir::Etc::sourceparts/d)"
  codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  /usr/bin/python3 - "$1" "$codename" "$sourcelist" "$sourceparts" <<'PY'
import glob, os, re, sys
out, codename, sourcelist, parts = sys.argv[1:]
lists = [sourcelist] + sorted(glob.glob(os.path.join(parts, "*.list")))
entries = []
for path in lists:
    if not os.path.isfile(path):
        continue
    for line in open(path, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        m = re.match(r"deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s+(.*)$", line)
        if m and m.group(3) == codename:
            entries.append("deb-src %s%s %s %s" % (m.group(1) or "", m.group(2), m.group(3), m.group(4)))
stanzas = []
for path in sorted(glob.glob(os.path.join(parts, "*.sources"))):
    for block in re.split(r"\n\s*\n", open(path, encoding="utf-8").read()):
        fields, key = {}, None
        for line in block.splitlines():
            if line.startswith("#") or not line.strip():
                continue
            if line[0] in " \t" and key:
                fields[key] += "\n" + line
                continue
            key, _, value = line.partition(":")
            key = key.strip()
            fields[key] = value.strip()
        if "deb" not in fields.get("Types", "").split() or fields.get("Enabled", "yes").lower() == "no":
            continue
        if codename not in fields.get("Suites", "").split():
            continue
        fields["Types"] = "deb-src"
        fields["Suites"] = codename
        stanzas.append("\n".join(k + ":" + (v if v.startswith("\n") else " " + v) for k, v in fields.items()))
if not entries and not stanzas:
    sys.exit("mingw-deps: no apt source for %s found in %s or %s" % (codename, sourcelist, parts))
with open(os.path.join(out, "src.list"), "w") as f:
    f.write("".join(e + "\n" for e in entries))
with open(os.path.join(out, "src.sources"), "w") as f:
    f.write("\n\n".join(stanzas) + "\n")
PY
}

# --sources-only DIR: write the derived entries into DIR and stop (for the tests).
if [ "${1:-}" = --sources-only ]; then
  derive_deb_src "$2"
  exit 0
fi

if [ ! -f "$PREFIX/lib/libbrotlidec.a" ] || [ ! -f "$BROTLI_META/version" ]; then
  work="$CACHE/brotli-src"
  rm -rf "$work"; mkdir -p "$work/sources.list.d" "$work/lists/partial"
  # A private deb-src list: the system's apt configuration stays untouched.
  derive_deb_src "$work/sources.list.d"
  apt_opts=(-o "Dir::Etc::sourcelist=-" -o "Dir::Etc::sourceparts=$work/sources.list.d"
            -o "Dir::State::lists=$work/lists" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
  apt-get "${apt_opts[@]}" update -qq
  codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  (cd "$work" && apt-get "${apt_opts[@]}" source --print-uris -qq "brotli/$codename" >uris)
  (cd "$work" && apt-get "${apt_opts[@]}" source --download-only -qq "brotli/$codename" >/dev/null)
  (cd "$work" && dpkg-source -x --skip-patches brotli_*.dsc src >/dev/null 2>&1 || dpkg-source -x brotli_*.dsc src >/dev/null)
  if [ ! -f "$PREFIX/lib/libbrotlidec.a" ]; then
    echo "mingw-deps: building brotli decoder"
    objs=()
    mkdir -p "$work/obj"
    for f in "$work"/src/c/common/*.c "$work"/src/c/dec/*.c; do
      o="$work/obj/$(basename "${f%.c}").o"
      $CC -O2 -I"$work/src/c/include" -c "$f" -o "$o"
      objs+=("$o")
    done
    rm -f "$PREFIX/lib/libbrotlidec.a"
    $AR rcs "$PREFIX/lib/libbrotlidec.a" "${objs[@]}"
    rm -rf "$PREFIX/include/brotli"
    cp -r "$work/src/c/include/brotli" "$PREFIX/include/"
  else
    # A decoder built before these records were kept: the same suite's source package has them.
    echo "mingw-deps: recording the brotli source package"
  fi
  mkdir -p "$BROTLI_META"
  cp "$work/src/LICENSE" "$BROTLI_META/LICENSE"
  sed -n 's/^Version: //p' "$work"/brotli_*.dsc | head -n1 >"$BROTLI_META/version"
  # The .dsc's address as apt printed it: 'URI' name size hash.
  awk -F"'" '$2 ~ /\.dsc$/ { print $2 }' "$work/uris" >"$BROTLI_META/source"
  [ -s "$BROTLI_META/version" ] && [ -s "$BROTLI_META/source" ] ||
    { echo "mingw-deps: brotli source package records incomplete" >&2; exit 1; }
  rm -rf "$work"
fi

if [ ! -f "$PREFIX/lib/libgtest.a" ]; then
  echo "mingw-deps: building GoogleTest"
  work="$CACHE/gtest-build"
  rm -rf "$work"
  cmake -S /usr/src/googletest -B "$work" -DCMAKE_SYSTEM_NAME=Windows \
    -DCMAKE_C_COMPILER=$CC -DCMAKE_CXX_COMPILER=$CXX -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -Dgtest_disable_pthreads=OFF -DBUILD_GMOCK=OFF \
    -DCMAKE_CXX_FLAGS="-static-libgcc -static-libstdc++" >/dev/null
  cmake --build "$work" -j2 >/dev/null
  cmake --install "$work" >/dev/null
  rm -rf "$work"
fi
echo "mingw-deps: $PREFIX"
