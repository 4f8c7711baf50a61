#!/usr/bin/env bash
# Times `k57260 course check` (every exercise started untouched on the simulated
# desktop: its files laid, its workbooks opened, the module's check of them)
# beside two independent programs reading the same workbook files: Gnumeric's
# ssconvert, one process per file, and LibreOffice Calc, headless, one process
# for the whole batch, each converting every workbook file of the course to
# OpenDocument. Each round runs the three one after the other, so that each
# peer is held against ours under the same load; the script prints the median
# of the rounds' wall times and the median of the rounds' ratios. Installs
# Calc and Gnumeric from Debian's packages (tools/install-peers.sh) when they
# are missing. Not part of CI.
#
#   bench/peers.sh [ROUNDS]      (default 5)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${K57260_BENCH_BUILD:-$root/build/bench}
rounds=${1:-5}

bash "$root/tools/install-peers.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target k57260 -j"$(nproc)" >/dev/null
k57260=$build/k57260

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
# The same files the course check reads: every workbook of the course folder.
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
  converted gnumeric
}
calc() {
  rm -rf "$work/calc" && mkdir -p "$work/calc"
  soffice --headless --norestore "-env:UserInstallation=file://$work/profile" \
    --infilter="MS Excel 2003 XML" --convert-to ods --outdir "$work/calc" \
    "${inputs[@]}" >/dev/null 2>&1
  converted calc
}
# A peer that did not convert every file has not done the same work.
converted() {
  local n
  n=$(find "$work/$1" -name '*.ods' | wc -l)
  ((n == ${#inputs[@]})) || { echo "$1 converted $n of ${#inputs[@]} files" >&2; return 1; }
}

# The wall time of a command, in seconds.
timed() {
  local start=$EPOCHREALTIME
  "$@"
  echo "$EPOCHREALTIME - $start" | bc -l
}
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

calc >/dev/null 2>&1 || true  # Calc makes its profile on the first run
ours_s=() gnumeric_s=() calc_s=() gnumeric_r=() calc_r=()
for ((i = 0; i < rounds; ++i)); do
  o=$(timed ours)
  g=$(timed gnumeric)
  c=$(timed calc)
  ours_s+=("$o") gnumeric_s+=("$g") calc_s+=("$c")
  gnumeric_r+=("$(echo "$g / $o" | bc -l)") calc_r+=("$(echo "$c / $o" | bc -l)")
done

echo "${#files[@]} workbook files of the course, medians of $rounds rounds"
printf '%-40s %10s %12s %10s\n' program seconds "ms per file" "over ours"
row() {
  printf '%-40s %10.3f %12.1f %10.1f\n' "$1" "$2" "$(echo "$2 * 1000 / ${#files[@]}" | bc -l)" "$3"
}
row "k57260 course check" "$(median "${ours_s[@]}")" 1
row "ssconvert (Gnumeric), one per file" "$(median "${gnumeric_s[@]}")" "$(median "${gnumeric_r[@]}")"
row "soffice --headless (Calc), one batch" "$(median "${calc_s[@]}")" "$(median "${calc_r[@]}")"
