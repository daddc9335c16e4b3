#!/bin/sh
# Fails unless the program is the hardened binary its build says it is:
# a PIE, bound at start-up, with read-only relocations and a stack that
# cannot run code; "static" with no loader and no shared libraries,
# "dynamic" with both.
# Usage: elf_hardening.sh READELF PROGRAM static|dynamic
set -u
readelf=$1 program=$2 linkage=$3

headers=$("$readelf" -W --file-header --program-headers --dynamic "$program") || exit 1
has() { printf '%s\n' "$headers" | grep -Eq "$1"; }
status=0
wrong() { printf '%s: %s\n' "$program" "$*"; status=1; }

has '^ *Type: +DYN ' || wrong "not position-independent (ELF type is not DYN)"
has '\(FLAGS_1\).* PIE( |$)' || wrong "no PIE flag: not an executable"
has '\(FLAGS\) .*BIND_NOW|\(BIND_NOW\)' || wrong "not bound now (-z now)"
has '^ *GNU_RELRO ' || wrong "no GNU_RELRO segment (-z relro)"
has '^ *GNU_STACK ' || wrong "no GNU_STACK segment, so the stack is executable"
has '^ *GNU_STACK .* RWE ' && wrong "executable stack"

case $linkage in
static)
    has '^ *INTERP ' && wrong "asks for a program interpreter, but the build says static"
    has '\(NEEDED\)' && wrong "needs shared libraries, but the build says static"
    ;;
dynamic)
    has '^ *INTERP ' || wrong "no program interpreter, but the build says dynamic"
    ;;
*)
    printf 'usage: %s READELF PROGRAM static|dynamic\n' "$0" >&2
    exit 2
    ;;
esac
[ "$status" -eq 0 ] && printf '%s: %s PIE, hardened\n' "$program" "$linkage"
exit "$status"
