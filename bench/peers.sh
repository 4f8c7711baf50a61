#!/usr/bin/env bash
# Times `k57260 course check` (every exercise started untouched on the simulated
# desktop: its files laid, its workbooks opened, the module's check of them)
# beside two independent programs reading the same workbook files: Gnumeric's
# ssconvert and LibreOffice Calc, headless, each converting every course
# workbook to OpenDocument. Prints the best of RUNS wall times (default 3) and
# each peer's time over ours. Installs Calc and Gnumeric with apt-get when they
# are missing. Not part of CI.
#
#   bench/peers.sh [RUNS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${K57260_BENCH_BUILD:-$root/build/bench}
runs=${1:-3}

bash "$root/tools/install-peers.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target k57260 -j"$(nproc)" >/dev/null
k57260=$build/k57260

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
# The peers recognise the format by its content only under an .xml name.
files=("$root"/course/*.xls)
for f in "${files[@]}"; do cp "$f" "$work/in/$(basename "$f" .xls).xml"; done
inputs=("$work"/in/*.xml)

ours() { "$k57260" course check >/dev/null; }
gnumeric() {
  rm -rf "$work/gnumeric" && mkdir -p "$work/gnumeric"
  local f
  for f in "${inputs[@]}"; do
    ssconvert --import-type=Gnumeric_Excel:excel_xml --export-type=Gnumeric_OpenCalc:odf \
      "$f" "$work/gnumeric/$(basename "$f" .xml).ods" >/dev/null 2>&1
  done
}
calc() {
  rm -rf "$work/calc" && mkdir -p "$work/calc"
  # One process for every file, as Calc is used for batches.
  soffice --headless --norestore "-env:UserInstallation=file://$work/profile" \
    --infilter="MS Excel 2003 XML" --convert-to ods --outdir "$work/calc" \
    "${inputs[@]}" >/dev/null 2>&1
  local converted
  converted=$(find "$work/calc" -name '*.ods' | wc -l)
  ((converted == ${#inputs[@]})) || { echo "Calc converted $converted of ${#inputs[@]} files" >&2; return 1; }
}

# The best of `runs` wall times of a command, in seconds.
best() {
  local best="" start end elapsed
  for ((i = 0; i < runs; ++i)); do
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    elapsed=$(echo "$end - $start" | bc -l)
    if [[ -z $best ]] || (($(echo "$elapsed < $best" | bc -l))); then best=$elapsed; fi
  done
  echo "$best"
}

calc >/dev/null 2>&1 || true  # Calc makes its profile on the first run
echo "${#files[@]} workbook files of the course, best of $runs runs"
ours_s=$(best ours)
gnumeric_s=$(best gnumeric)
calc_s=$(best calc)
printf '%-40s %10s %12s %10s\n' program seconds "ms per file" "over ours"
row() {
  printf '%-40s %10.3f %12.1f %10.1f\n' "$1" "$2" \
    "$(echo "$2 * 1000 / ${#files[@]}" | bc -l)" "$(echo "$2 / $ours_s" | bc -l)"
}
row "k57260 course check" "$ours_s"
row "ssconvert (Gnumeric), one per file" "$gnumeric_s"
row "soffice --headless (Calc), one batch" "$calc_s"
