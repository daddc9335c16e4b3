#!/bin/sh
# Fails unless the Windows program needs no DLL but KERNEL32.dll and the C
# runtime (msvcrt.dll or the universal C runtime's api-ms-win-crt-*), and
# is built for address space layout randomisation, 64-bit too, and to run
# no code from data.
# Usage: pe_hardening.sh OBJDUMP PROGRAM
set -u
objdump=$1 program=$2

headers=$("$objdump" -p "$program") || exit 1
status=0
wrong() { printf '%s: %s\n' "$program" "$*"; status=1; }

dlls=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$dlls" ] || wrong "imports no DLL at all, which cannot be right"
for dll in $dlls; do
    case $dll in
    KERNEL32.dll | msvcrt.dll | api-ms-win-crt-*.dll) ;;
    *) wrong "needs $dll, which Windows does not ship" ;;
    esac
done
for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
    printf '%s\n' "$headers" | grep -Eq "^[[:space:]]+$flag\$" || wrong "not built with $flag"
done
[ "$status" -eq 0 ] && printf '%s: needs only %s; hardened\n' "$program" "$(echo $dlls)"
exit "$status"
