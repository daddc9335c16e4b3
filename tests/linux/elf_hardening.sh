#!/bin/sh
# Fails unless the program is the hardened binary its build says it is:
# a PIE, bound at start-up, with read-only relocations and a stack that
# cannot run code; "static" with no loader and no shared libraries,
# "dynamic" with both; linked against the C library named (glibc marks its
# binaries with an ABI tag note, musl does not); with packed relative
# relocations when PACKED is ON and without them when it is OFF.
# Usage: elf_hardening.sh READELF PROGRAM static|dynamic glibc|musl ON|OFF
set -u
usage() {
    printf 'usage: %s READELF PROGRAM static|dynamic glibc|musl ON|OFF\n' "$0" >&2
    exit 2
}
[ "$#" -eq 5 ] || usage
readelf=$1 program=$2 linkage=$3 libc=$4 packed=$5

headers=$("$readelf" -W --file-header --program-headers --dynamic --notes "$program") || exit 1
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
*) usage ;;
esac
case $libc in
glibc) has 'NT_GNU_ABI_TAG' || wrong "no ABI tag note, so not linked against glibc" ;;
musl) has 'NT_GNU_ABI_TAG' && wrong "has glibc's ABI tag note, but the build says musl" ;;
*) usage ;;
esac
case $packed in
ON) has '\(RELR\)' || wrong "no packed relative relocations (-z pack-relative-relocs)" ;;
OFF) has '\(RELR\)' && wrong "packed relative relocations, which this C library cannot apply" ;;
*) usage ;;
esac
[ "$status" -eq 0 ] && printf '%s: %s PIE against %s, hardened\n' "$program" "$linkage" "$libc"
exit "$status"
