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

if [ ! -f "$PREFIX/lib/libbrotlidec.a" ]; then
  echo "mingw-deps: building brotli decoder"
  work="$CACHE/brotli-src"
  rm -rf "$work"; mkdir -p "$work/sources.list.d" "$work/lists/partial"
  # A private deb-src list: the system's apt configuration stays untouched.
  cat >"$work/sources.list.d/src.sources" <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  apt_opts=(-o "Dir::Etc::sourcelist=-" -o "Dir::Etc::sourceparts=$work/sources.list.d"
            -o "Dir::State::lists=$work/lists" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
  apt-get "${apt_opts[@]}" update -qq
  (cd "$work" && apt-get "${apt_opts[@]}" source --download-only -qq brotli/bookworm >/dev/null)
  (cd "$work" && dpkg-source -x --skip-patches brotli_*.dsc src >/dev/null 2>&1 || dpkg-source -x brotli_*.dsc src >/dev/null)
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
