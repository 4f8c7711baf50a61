#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, clang's libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for a while. Exits non-zero when
# a target finds a crash, a leak, a hang, an out-of-memory or a failed round
# trip; the input that did it is kept as build/fuzz/artifacts/<target>-*.
#
#   tools/fuzz.sh                  every target for 20 s (what tools/test.sh runs)
#   tools/fuzz.sh 3600             every target for an hour
#   tools/fuzz.sh 600 macro_fuzzer one target for ten minutes
#   FUZZ_FLAGS="-fork=8" tools/fuzz.sh 3600   eight processes per target
#
# Inputs that reach new code are kept in build/fuzz/corpus/<target>, so that
# each run goes on from where the previous one stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

seconds=${1:-20}
shift $(($# > 0 ? 1 : 0))
build=build/fuzz

# Each target with its dictionary and the folders of its seed inputs.
declare -A dicts=([workbook_reader_fuzzer]=workbook [macro_fuzzer]=macro)
declare -A seeds=([workbook_reader_fuzzer]="course" [macro_fuzzer]="fuzz/seeds/macros")
targets=("$@")
((${#targets[@]})) || targets=(workbook_reader_fuzzer macro_fuzzer)

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

mkdir -p "$build/artifacts"
status=0
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  log=$build/$target.log
  mkdir -p "$corpus"
  # shellcheck disable=SC2086 # the seed folders and FUZZ_FLAGS are lists
  if "$build/$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
      -dict="fuzz/${dicts[$target]}.dict" -artifact_prefix="$build/artifacts/$target-" \
      -print_final_stats=1 ${FUZZ_FLAGS:-} "$corpus" ${seeds[$target]} >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [^ ]+' || true)
    echo "fuzz $target: ${seconds}s, ${runs:-?} runs, $last"
  else
    status=1
    echo "fuzz $target: FAILED (log: $log)"
    grep -E 'ERROR|SUMMARY|round trip|Test unit written' "$log" | head -n 20 || tail -n 40 "$log"
  fi
done
exit "$status"
