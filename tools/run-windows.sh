#!/usr/bin/env bash
# Plays scenario files with the Windows player through COM, as a training player on Windows
# would reach the module: builds the Windows programs (cmake/i686-w64-mingw32.cmake, in
# build/windows or $K57260_WINDOWS_BUILD), prepares a throwaway Wine prefix (tools/wine-env.sh),
# registers K57260.dll (regsvr32) and the simulated applications (k57260-desktop.exe
# /RegServer), then runs `k57260 run --through-com FILES...` and prints its output. The prefix
# and every process started in it end with the script, whatever the outcome; the exit status is
# the player's (0 all passed, 1 a scenario failed, 2 bad usage), 3 when a registration failed, 4
# when the player outlasted its time limit.
#
#   bash tools/run-windows.sh scenarios/module.scenario
#   bash tools/run-windows.sh --json scenarios/
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then
  echo "usage: tools/run-windows.sh [run options] FILES|DIRS..." >&2
  exit 2
fi
build=${K57260_WINDOWS_BUILD:-build/windows}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake >/dev/null
cmake --build "$build" -j "$(nproc)" --target k57260 K57260 k57260-desktop >/dev/null

source tools/wine-env.sh
wine_env_start
# Machine-wide, as an installer registers them: Wine's COM reads the machine's classes only.
if ! wine regsvr32 /s "$(winepath -w "$build/K57260.dll")" </dev/null >/dev/null 2>&1; then
  echo "run-windows: regsvr32 K57260.dll failed" >&2
  exit 3
fi
if ! wine "$build/k57260-desktop.exe" /RegServer </dev/null >/dev/null 2>&1; then
  echo "run-windows: k57260-desktop.exe /RegServer failed" >&2
  exit 3
fi
# In the background, waited for: a signal to the script (an interrupt, a caller's time limit)
# then ends the prefix at once, the player with it. A run that outlasts $K57260_RUN_SECONDS
# (default 900) is ended the same way, so that a call that never returns cannot hold a build.
limit=${K57260_RUN_SECONDS:-900}
timeout --kill-after=10 "$limit" wine "$build/k57260.exe" run --through-com "$@" </dev/null &
status=0
wait $! || status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "run-windows: the player did not end within $limit seconds" >&2
  status=4
fi
wine_env_stop
exit "$status"
