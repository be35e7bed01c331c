#!/usr/bin/env bash
# Fails unless the given PE file is a 32-bit image importing only Windows
# system DLLs (nothing from the compiler's runtime).
set -euo pipefail
file="$1"
dump="$(i686-w64-mingw32-objdump -p "$file")"
grep -q "Magic.*010b" <<<"$dump" || { echo "$file is not PE32"; exit 1; }
allowed='^(kernel32|user32|gdi32|msvcrt|advapi32|ole32|oleaut32|shell32|imm32|dwmapi|d3d9|d3d10|d3d10_1|dxgi|d3dcompiler_47|d3dcompiler_43|winmm|ntdll|api-ms-win-.*|ucrtbase)\.dll$'
bad=0
while read -r dll; do
    lower="$(tr 'A-Z' 'a-z' <<<"$dll")"
    if ! grep -Eq "$allowed" <<<"$lower"; then
        echo "unexpected import: $dll"
        bad=1
    fi
done < <(awk '/DLL Name:/ { print $3 }' <<<"$dump")
[ "$bad" -eq 0 ] && echo "$(basename "$file"): PE32, imports: $(awk '/DLL Name:/ { printf "%s ", $3 }' <<<"$dump")"
exit "$bad"
