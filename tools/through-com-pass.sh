#!/usr/bin/env bash
# The Windows pass's run of scenarios through COM (a ctest entry of the cross-compiled build):
# in the pass's Wine prefix, which tools/test.sh started (tools/wine-env.sh), registers BUILD's
# K57260.dll and simulated applications, plays FILES with `k57260 run --through-com`, then
# unregisters both, so that the tests after it find the machine's classes as they were. The exit
# status is the player's, 3 when a registration failed, 4 when the run outlasted
# $K57260_RUN_SECONDS (default 900).
#
#   bash tools/through-com-pass.sh BUILD FILES|DIRS...
set -uo pipefail
build=$1
shift
source "$(dirname "$0")/wine-env.sh"
wine_env_register "$build" || exit 3
status=0
wine_env_run_limited "${K57260_RUN_SECONDS:-900}" "$build/k57260.exe" run --through-com "$@" ||
  status=$?
wine regsvr32 /s /u "$(winepath -w "$build/K57260.dll")" </dev/null >/dev/null 2>&1
wine "$build/k57260-desktop.exe" /UnregServer </dev/null >/dev/null 2>&1
exit "$status"
