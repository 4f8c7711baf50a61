#!/usr/bin/env bash
# Builds and runs every test in three passes: a normal build, then one under AddressSanitizer and
# UndefinedBehaviorSanitizer (in between, each fuzz target runs for a short while, tools/fuzz.sh),
# then the Windows build (32-bit, cross compiled) under Wine, so that the test runner's summary
# closes the output. Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)
run() {  # build-dir cmake-args...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}
run build/test
bash tools/fuzz.sh
run build/sanitize -DK57260_SANITIZE=ON
# The Windows pass: a throwaway Wine prefix, its X server and wineserver (tools/wine-env.sh),
# all ended when the pass ends, failed or not.
source tools/wine-env.sh
cmake -S . -B build/windows -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake >/dev/null
cmake --build build/windows -j "$jobs"
wine_env_start
ctest --test-dir build/windows --output-on-failure -j "$jobs"
wine_env_stop
