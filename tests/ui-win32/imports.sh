#!/usr/bin/env bash
# ostrevan.exe is self-contained: it may import only DLLs that every Windows 10 and 11 has.
# (The DLLs it loads late are Windows' own by the list in cmake/MingwDelayedImports.cmake;
# GNU ld leaves them out of the table that objdump reads.)
# usage: imports.sh OBJDUMP OSTREVAN.EXE
set -euo pipefail
objdump=$1 exe=$2
allowed=(advapi32 bcrypt comctl32 comdlg32 crypt32 gdi32 kernel32 msvcrt ole32 secur32 shell32 user32 ws2_32)
imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
[ -n "$imports" ] || { echo "FAIL: no imports read from $exe" >&2; exit 1; }
status=0
for dll in $imports; do
  [[ " ${allowed[*]} " == *" ${dll%.dll} "* ]] || { echo "FAIL: $exe imports $dll, which is no system DLL" >&2; status=1; }
done
echo "imports:" $imports
exit $status
