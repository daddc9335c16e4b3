# The Linux architectures fixedtext is built for, a row each, and the one
# place that knows their names. Columns:
#   Debian    Debian's name, by which presets, packages and the release
#             know the architecture
#   triplet   GNU triplet of Debian's cross compiler (g++-TRIPLET)
#   uname     the processor as uname -m names it: CMAKE_SYSTEM_PROCESSOR,
#             and the Linux tarball's name
#   rpm       rpm's name for it
#   OCI       the container image's platform, os/arch[/variant]
#   qemu      the qemu-user program that runs it
#   CPU       the processor qemu emulates: of qemu's, the oldest that
#             Debian supports, so that a later instruction fails (- for
#             qemu's own; qemu-s390x has no z196 without the features
#             qemu cannot emulate)
#   class, data, machine
#             ELF class, byte order and e_machine (decimal) of its programs
#   arm, float
#             for ARM, the CPU architecture and the float ABI that
#             readelf -A shows, else -
# Including this module sets FIXEDTEXT_ARCHITECTURES, the Debian names in
# table order, and defines
#   fixedtext_architecture(NAME PREFIX): PREFIX_TRIPLET, PREFIX_UNAME,
#     PREFIX_RPM, PREFIX_OCI, PREFIX_QEMU, PREFIX_QEMU_CPU (empty for the
#     default), PREFIX_ELF_CLASS (32 or 64), PREFIX_ELF_DATA (LSB or MSB),
#     PREFIX_ELF_MACHINE (decimal), PREFIX_ARM_ARCH and PREFIX_ARM_FLOAT
#     (empty but for ARM) for the architecture Debian calls NAME; an
#     unknown NAME is an error;
#   fixedtext_architecture_of(PROCESSOR OUT): OUT is the Debian name of the
#     architecture whose uname -m name is PROCESSOR, or empty;
#   fixedtext_architecture_runner(NAME OUT): OUT is the command that runs a
#     static program of that architecture here: nothing on this machine's
#     own processor, else its qemu with the row's CPU; a missing qemu is an
#     error (Debian: qemu-user).
#
# mips64el and mipsel are not here: Debian 13 dropped them. riscv64 waits
# for musl on Debian 12 (there is no musl-dev:riscv64) and a static PIE
# (its cross glibc 2.36 has no rcrt1.o).

include_guard(GLOBAL)

set(_fixedtext_architecture_table [[
# Debian triplet               uname    rpm      OCI           qemu         CPU        class data machine arm  float
amd64    x86_64-linux-gnu      x86_64   x86_64   linux/amd64   qemu-x86_64  -          64    LSB  62      -    -
arm64    aarch64-linux-gnu     aarch64  aarch64  linux/arm64   qemu-aarch64 cortex-a53 64    LSB  183     -    -
armel    arm-linux-gnueabi     armv5tel armv5tel linux/arm/v5  qemu-arm     arm926     32    LSB  40      v5TE soft
armhf    arm-linux-gnueabihf   armv7l   armv7hl  linux/arm/v7  qemu-arm     cortex-a8  32    LSB  40      v7   hard
i386     i686-linux-gnu        i686     i686     linux/386     qemu-i386    pentium2   32    LSB  3       -    -
ppc64el  powerpc64le-linux-gnu ppc64le  ppc64le  linux/ppc64le qemu-ppc64le power8     64    LSB  21      -    -
s390x    s390x-linux-gnu       s390x    s390x    linux/s390x   qemu-s390x   -          64    MSB  22      -    -
]])

set(FIXEDTEXT_ARCHITECTURES "")
string(REPLACE "\n" ";" _fixedtext_rows "${_fixedtext_architecture_table}")
foreach(_fixedtext_row IN LISTS _fixedtext_rows)
  if(_fixedtext_row MATCHES "^#" OR _fixedtext_row STREQUAL "")
    continue()
  endif()
  string(REGEX MATCHALL "[^ ]+" _fixedtext_row "${_fixedtext_row}")
  list(LENGTH _fixedtext_row _fixedtext_count)
  if(NOT _fixedtext_count EQUAL 12)
    message(FATAL_ERROR "fixedtext: cmake/Architectures.cmake: a row of ${_fixedtext_count} columns: "
      "${_fixedtext_row}")
  endif()
  list(GET _fixedtext_row 0 _fixedtext_name)
  list(APPEND FIXEDTEXT_ARCHITECTURES "${_fixedtext_name}")
  set_property(GLOBAL PROPERTY "fixedtext_architecture_${_fixedtext_name}" "${_fixedtext_row}")
endforeach()

function(fixedtext_architecture name prefix)
  get_property(row GLOBAL PROPERTY "fixedtext_architecture_${name}")
  if(NOT row)
    list(JOIN FIXEDTEXT_ARCHITECTURES ", " known)
    message(FATAL_ERROR "fixedtext: no Linux architecture '${name}'; the known ones are ${known}")
  endif()
  set(columns TRIPLET UNAME RPM OCI QEMU QEMU_CPU ELF_CLASS ELF_DATA ELF_MACHINE ARM_ARCH ARM_FLOAT)
  foreach(column IN LISTS columns)
    list(POP_FRONT row) # Debian's name first, then the columns
    list(GET row 0 value)
    if(value STREQUAL "-")
      set(value "")
    endif()
    set(${prefix}_${column} "${value}" PARENT_SCOPE)
  endforeach()
endfunction()

function(fixedtext_architecture_of processor out)
  set(found "")
  foreach(name IN LISTS FIXEDTEXT_ARCHITECTURES)
    fixedtext_architecture("${name}" arch)
    if(arch_UNAME STREQUAL processor)
      set(found "${name}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(fixedtext_architecture_runner name out)
  fixedtext_architecture("${name}" arch)
  cmake_host_system_information(RESULT processor QUERY OS_PLATFORM)
  if(arch_UNAME STREQUAL processor)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  find_program(FIXEDTEXT_QEMU_${name} NAMES ${arch_QEMU} ${arch_QEMU}-static
    DOC "qemu-user, which runs ${name} programs")
  if(NOT FIXEDTEXT_QEMU_${name})
    message(FATAL_ERROR "fixedtext: no ${arch_QEMU} to run ${name} programs (Debian: qemu-user)")
  endif()
  set(command "${FIXEDTEXT_QEMU_${name}}")
  if(arch_QEMU_CPU)
    list(APPEND command -cpu "${arch_QEMU_CPU}")
  endif()
  set(${out} "${command}" PARENT_SCOPE)
endfunction()
