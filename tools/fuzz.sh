#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, clang's libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for a while. Exits non-zero when
# a target finds a crash, a leak, a hang, an out-of-memory or a failed round
# trip; the input that did it is kept as <build>/artifacts/<target>-*.
#
#   tools/fuzz.sh                  every target for 20 s (what tools/test.sh runs)
#   tools/fuzz.sh 3600             every target for an hour
#   tools/fuzz.sh 600 macro_fuzzer one target for ten minutes
#   FUZZ_FLAGS="-fork=8" tools/fuzz.sh 3600   eight processes per target
#   FUZZ_BUILD=build/fuzz-long tools/fuzz.sh   another build and corpus folder
#
# Inputs that reach new code are kept in <build>/corpus/<target>, so that
# each run goes on from where the previous one stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

seconds=${1:-20}
shift $(($# > 0 ? 1 : 0))
build=${FUZZ_BUILD:-build/fuzz}

# Each target with its dictionary, the folders of its seed inputs and the
# size of its longest input: twice the longest seed or so for workbooks; for
# macros and scenarios room for the chains that once overflowed the stack
# (20,000 operators, 80 kB), far beyond the parser's bounds.
declare -A max_len=([workbook_reader_fuzzer]=16384 [macro_fuzzer]=131072
                    [scenario_parser_fuzzer]=131072)
declare -A dicts=([workbook_reader_fuzzer]=workbook [macro_fuzzer]=macro
                  [scenario_parser_fuzzer]=scenario)
declare -A seeds=([workbook_reader_fuzzer]="course fuzz/seeds/workbooks"
                  [macro_fuzzer]="fuzz/seeds/macros"
                  [scenario_parser_fuzzer]="scenarios fuzz/seeds/scenarios")
targets=("$@")
((${#targets[@]})) || targets=(workbook_reader_fuzzer macro_fuzzer scenario_parser_fuzzer)

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

mkdir -p "$build/artifacts"
status=0
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  log=$build/$target.log
  mkdir -p "$corpus"
  dirs=()
  for dir in ${seeds[$target]}; do [ -d "$dir" ] && dirs+=("$dir"); done
  # shellcheck disable=SC2086 # FUZZ_FLAGS is a list
  if "$build/$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
      -max_len="${max_len[$target]}" -dict="fuzz/${dicts[$target]}.dict" -artifact_prefix="$build/artifacts/$target-" \
      ${FUZZ_FLAGS:-} "$corpus" "${dirs[@]}" >"$log" 2>&1; then
    # The last status line: "#<runs> ... cov: <edges> ft: <features> corp: <inputs>/<size>".
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
    runs=$(grep -oE '^#[0-9]+' <<<"$last" | tr -d '#' || true)
    echo "fuzz $target: ${seconds}s, ${runs:-?} runs," \
      "$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [^ ]+' <<<"$last" || true)"
  else
    status=1
    echo "fuzz $target: FAILED (log: $log)"
    grep -E 'ERROR|SUMMARY|round trip|scenario parser:|Test unit written' "$log" | head -n 20 || tail -n 40 "$log"
  fi
done
exit "$status"
