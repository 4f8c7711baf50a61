#!/usr/bin/env bash
# Measures an exercise cycle through COM against the same cycle in process, with the cost of one
# cross-process call, under Wine (bench/com/com_bench_windows.cpp, docs/performance.md): builds
# the Windows programs optimised (cmake/i686-w64-mingw32.cmake, Release, in build/windows-bench
# or $K57260_WINDOWS_BENCH_BUILD), prepares a throwaway Wine prefix (tools/wine-env.sh), registers
# K57260.dll (regsvr32) and the simulated applications (k57260-desktop.exe /RegServer), then runs
# k57260_com_bench with the arguments given and prints its report. The prefix and every process
# started in it end with the script, whatever the outcome; the exit status is the benchmark's (0,
# or 1 when a figure failed), 3 when a registration failed, 4 when it outlasted its time limit.
#
#   bash tools/bench-windows.sh                         five repetitions, the default questions
#   bash tools/bench-windows.sh --repetitions 9 804 813
set -euo pipefail
cd "$(dirname "$0")/.."
build=${K57260_WINDOWS_BENCH_BUILD:-build/windows-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake >/dev/null
cmake --build "$build" -j "${K57260_JOBS:-6}" --target k57260_com_bench >/dev/null

source tools/wine-env.sh
wine_env_start
wine_env_register "$build" || exit 3
echo "machine: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)," \
  "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), $(wine --version)," \
  "commit $(git describe --always --dirty)"
# A run that outlasts $K57260_BENCH_SECONDS (default 900) ends with the prefix.
status=0
wine_env_run_limited "${K57260_BENCH_SECONDS:-900}" "$build/k57260_com_bench.exe" "$@" ||
  status=$?
wine_env_stop
exit "$status"
