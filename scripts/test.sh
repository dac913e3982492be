#!/usr/bin/env bash
# Checks that the includes of src/ and tools/ follow the layers and that the C and C++ sources follow
# .clang-format, builds the presets and runs every test suite: host unit tests (also under the
# sanitizers), browser tests, the fuzz targets briefly, the Windows tests under Wine + Xvfb, and
# the release's reproducibility (two builds from fresh clones compared byte for byte). Installs
# what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

echo "== layers: includes of src/ and tools/"
scripts/check-layers.py
echo "== format: C and C++ files against .clang-format"
scripts/check-format.sh

# Under Wine a program's start was seen to hang once (a test that printed its first line and
# then nothing for 300 s, and passed at once when run again): a Windows test that times out runs
# once more. One that fails, or times out twice, still fails the run.
ctest_retry() { if [ "$1" = windows ]; then echo "--repeat after-timeout:2"; fi; }

run_preset() {
  local preset=$1
  shift
  echo "== $preset: configure and build"
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset" -j2
  echo "== $preset: tests"
  # shellcheck disable=SC2046
  ctest --preset "$preset" -j2 $(ctest_retry "$preset")
}

# The portable unit tests alone, in a sanitizer build (the browser suites and benchmarks are left
# to the plain build to keep CI within its time).
run_unit_tests() {
  local preset=$1
  echo "== $preset: configure and build unit tests"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j2 --target duvrel_host_tests
  echo "== $preset: tests"
  ctest --preset "$preset" -j2 -R '^host\.'
}

run_preset host
if [ "${DUVREL_SKIP_SANITIZERS:-0}" != 1 ]; then
  run_unit_tests host-asan  # AddressSanitizer + UndefinedBehaviorSanitizer
  run_unit_tests host-tsan  # ThreadSanitizer: the worker pool, held requests, the mailbox
  # Every fuzz target for a few seconds from its seeds: a smoke check, not a fuzzing campaign.
  run_preset fuzz
fi
# The Chromium-backed runtime's end-to-end test starts the host build's relay companion.
run_preset windows -DDUVREL_RELAY_COMPANION="$PWD/build/host/tools/relay/duvrel-relay"
if [ "${DUVREL_SKIP_REPRODUCIBLE:-0}" != 1 ]; then
  # Two more builds of the committed release from fresh clones (HEAD: commit what you test).
  echo "== release: reproducibility"
  scripts/check-reproducible.sh
fi
echo "== all suites passed"
