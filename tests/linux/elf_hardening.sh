#!/bin/sh
# Fails unless the program is the hardened binary its build says it is:
# a PIE, bound at start-up, with read-only relocations and a stack that
# cannot run code; "static" with no loader and no shared libraries,
# "dynamic" with both; linked against the C library named (glibc marks its
# binaries with an ABI tag note, musl does not); with packed relative
# relocations when PACKED is ON and without them when it is OFF. Given the
# architecture's ELF class (32 or 64), byte order (LSB or MSB) and machine
# (e_machine, decimal), read from the header itself, also that it is a
# program for that processor; for ARM, given the CPU architecture (v5TE,
# v7) and the float ABI (soft or hard), also that it needs no later CPU and
# passes floating-point values as that ABI does, with no VFP instruction in
# a soft-float program, for a processor that may have none.
# Usage: elf_hardening.sh READELF PROGRAM static|dynamic glibc|musl ON|OFF
#                         [32|64 LSB|MSB MACHINE [ARM-ARCH soft|hard]]
set -u
usage() {
    printf 'usage: %s READELF PROGRAM static|dynamic glibc|musl ON|OFF [32|64 LSB|MSB MACHINE [ARM-ARCH soft|hard]]\n' \
        "$0" >&2
    exit 2
}
case $# in 5 | 8 | 10) ;; *) usage ;; esac
readelf=$1 program=$2 linkage=$3 libc=$4 packed=$5
class=${6-} data=${7-} machine=${8-} arm_arch=${9-} float=${10-}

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

processor=
if [ -n "$class" ]; then
    # EI_CLASS, EI_DATA and e_machine, which is in the file's byte order.
    # shellcheck disable=SC2046 # od's bytes, a word each
    set -- $(od -An -tu1 -N20 "$program")
    if [ "$#" -ne 20 ] || [ "$1 $2 $3 $4" != "127 69 76 70" ]; then
        wrong "not an ELF file"
        exit 1
    fi
    case $5 in 1) found_class=32 ;; 2) found_class=64 ;; *) found_class="?" ;; esac
    case $6 in
    1) found_data=LSB found_machine=$((${19} + 256 * ${20})) ;;
    2) found_data=MSB found_machine=$((256 * ${19} + ${20})) ;;
    *) found_data="?" found_machine="?" ;;
    esac
    [ "$found_class" = "$class" ] || wrong "ELF class is $found_class-bit, not $class-bit"
    [ "$found_data" = "$data" ] || wrong "byte order is $found_data, not $data"
    [ "$found_machine" = "$machine" ] || wrong "ELF machine is $found_machine, not $machine"
    processor=", for $class-bit $data machine $machine"
fi
if [ -n "$arm_arch" ]; then
    attributes=$("$readelf" -W --arch-specific "$program") || exit 1
    attribute() { printf '%s\n' "$attributes" | grep -Eq "$1"; }
    attribute "^ *Tag_CPU_arch: $arm_arch\$" ||
        wrong "CPU architecture is not $arm_arch:" "$(printf '%s\n' "$attributes" | grep 'Tag_CPU_arch:')"
    case $float in
    hard)
        has '^ *Flags: .*, hard-float ABI' || wrong "not the hard-float ABI (ELF header flags)"
        attribute '^ *Tag_ABI_VFP_args: VFP registers' || wrong "passes no floating-point arguments in VFP registers"
        ;;
    soft)
        has '^ *Flags: .*, soft-float ABI' || wrong "not the soft-float ABI (ELF header flags)"
        attribute '^ *Tag_ABI_VFP_args:' && wrong "passes floating-point arguments as the soft-float ABI does not"
        attribute '^ *Tag_FP_arch:' && wrong "uses VFP instructions, which a soft-float processor may not have"
        ;;
    *) usage ;;
    esac
    processor="$processor, ARM $arm_arch $float-float"
fi
[ "$status" -eq 0 ] && printf '%s: %s PIE against %s%s, hardened\n' "$program" "$linkage" "$libc" "$processor"
exit "$status"
