#!/usr/bin/env bash
# Fails when a Windows binary imports a DLL that is not the system's: a run-time DLL (libstdc++,
# libgcc, winpthread) or a library of ours would have to be shipped beside it. The system's DLLs
# are those Wine provides in its place (its i386-windows folder), compared without letter case.
#
#   tools/check-imports.sh build/windows/k57260.exe build/windows/K57260.dll
set -euo pipefail
system=/usr/lib/i386-linux-gnu/wine/i386-windows
[ -d "$system" ] || { echo "check-imports: no $system (is wine32 installed?)" >&2; exit 2; }
status=0
for binary in "$@"; do
  imports=$(objdump -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p')
  [ -n "$imports" ] || { echo "check-imports: $binary: no imports found" >&2; status=1; }
  for dll in $imports; do
    if ! find "$system" -maxdepth 1 -iname "$dll" | grep -q .; then
      echo "check-imports: $binary imports $dll, which is not a system DLL" >&2
      status=1
    fi
  done
  echo "$binary: $(echo $imports)"
done
exit $status
