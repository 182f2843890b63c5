#!/usr/bin/env bash
# check-windows-x86.sh <program>: fails unless <program> is a 32-bit x86
# Windows program (PE machine field 0x014c) whose imports are all libraries
# that Windows itself ships, so it runs on a bare 32-bit or 64-bit Windows
# with nothing copied beside it (no MinGW runtime DLL, nothing of ours).
set -euo pipefail

fail() {
    echo "check-windows-x86: FAILED: $*" >&2
    exit 1
}

[ $# -eq 1 ] || fail "usage: check-windows-x86.sh <program>"
program=$1
[ -f "$program" ] || fail "$program does not exist"

# Little-endian unsigned integer of <count> bytes at <offset>.
read_le() {
    local offset=$1 count=$2 value=0 shift=0 byte
    for byte in $(od -An -v -t u1 -j "$offset" -N "$count" "$program"); do
        value=$(( value | (byte << shift) ))
        shift=$(( shift + 8 ))
    done
    echo "$value"
}

[ "$(head -c 2 "$program")" = "MZ" ] || fail "$program is not a Windows program (no MZ header)"
pe=$(read_le 60 4)
[ "$(od -An -v -t x1 -j "$pe" -N 4 "$program" | tr -d ' \n')" = "50450000" ] ||
    fail "$program is not a Windows program (no PE signature at offset $pe)"
machine=$(read_le $(( pe + 4 )) 2)
[ "$machine" -eq $(( 0x014c )) ] ||
    fail "$program is not a 32-bit x86 program: PE machine $(printf '0x%04x' "$machine"), expected 0x014c (i386)"

# Libraries of Windows' own System32: the Win32 API, the C runtime every
# Windows has (msvcrt, the Universal CRT and its API sets) and the graphics
# stack (Direct3D 12, DXGI, the HLSL compiler D3DCompiler_47).
system_libraries=" advapi32.dll avrt.dll bcrypt.dll comctl32.dll comdlg32.dll d3d12.dll d3dcompiler_47.dll
    dbghelp.dll dwmapi.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ntdll.dll ole32.dll
    oleaut32.dll shell32.dll shlwapi.dll ucrtbase.dll user32.dll uxtheme.dll version.dll winmm.dll
    ws2_32.dll "
system_libraries=$(echo "$system_libraries" | tr -s ' \n' '  ')

imports=$(i686-w64-mingw32-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || fail "$program has no import table that objdump can read"
foreign=()
for library in $imports; do
    lower=$(echo "$library" | tr '[:upper:]' '[:lower:]')
    case "$lower" in
        api-ms-win-crt-*.dll) continue ;;
    esac
    [[ "$system_libraries" == *" $lower "* ]] || foreign+=("$library")
done
[ ${#foreign[@]} -eq 0 ] ||
    fail "$program imports libraries that are not part of Windows: ${foreign[*]}"

echo "check-windows-x86: $program: 32-bit x86 (PE machine 0x014c), $(stat -c %s "$program") bytes;" \
     "imports only Windows libraries:" $imports
