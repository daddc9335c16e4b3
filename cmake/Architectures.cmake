# The Linux architectures fixedtext is built for, a row each, and the one
# place that knows their names. A build's row is the one whose class, data,
# machine, arm and float are those of what its compiler builds. Columns:
#   Debian    Debian's name, by which presets, packages and the release
#             know the architecture
#   triplet   GNU triplet of Debian's cross compiler (g++-TRIPLET)
#   uname     the processor as uname -m names it: the Linux tarball's name,
#             and CMAKE_SYSTEM_PROCESSOR in cmake/toolchains/linux.cmake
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
#   fixedtext_architecture_built(OUT DIR READELF COMPILER [ARG...]): OUT is
#     the Debian name of the architecture whose programs COMPILER, given the
#     ARGs, builds, or empty; OUT_PROGRAMS says what they are, for messages
#     ("32-bit LSB ELF machine 40, ARM v7 hard-float"). It compiles an object
#     file in DIR and reads the class, data and machine from its header, and
#     for ARM the arm and float columns with READELF, GNU's or LLVM's;
#   fixedtext_architecture_of_build(OUT): the same for the project's C++
#     compiler with the build's own flags: its target for clang,
#     CMAKE_CXX_FLAGS and those of CMAKE_BUILD_TYPE;
#   fixedtext_architecture_qemu(NAME VARIABLE OUT): OUT is the command of
#     qemu-user (Debian: qemu-user) that runs a program of that
#     architecture, the row's qemu on the row's CPU, found into the cache
#     variable VARIABLE; empty where there is no such qemu. The toolchain
#     (cmake/toolchains/linux.cmake) and the runner below both take it;
#   fixedtext_architecture_runner(NAME OUT): OUT is the command that runs a
#     static program of that architecture here: nothing where the row's is
#     the kernel's processor (uname -m), as the kernel runs the program,
#     else its qemu command; a missing qemu is an error.
#
# mips64el and mipsel are not here: Debian 13 dropped them. riscv64's
# toolchain needs Debian 13: Debian 12 has no musl-dev:riscv64, and its
# cross glibc (2.36) no rcrt1.o for a static PIE.

include_guard(GLOBAL)
include("${CMAKE_CURRENT_LIST_DIR}/Tools.cmake")

set(_fixedtext_architecture_table [[
# Debian triplet               uname    rpm      OCI           qemu         CPU        class data machine arm  float
amd64    x86_64-linux-gnu      x86_64   x86_64   linux/amd64   qemu-x86_64  -          64    LSB  62      -    -
arm64    aarch64-linux-gnu     aarch64  aarch64  linux/arm64   qemu-aarch64 cortex-a53 64    LSB  183     -    -
armel    arm-linux-gnueabi     armv5tel armv5tel linux/arm/v5  qemu-arm     arm926     32    LSB  40      v5TE soft
armhf    arm-linux-gnueabihf   armv7l   armv7hl  linux/arm/v7  qemu-arm     cortex-a8  32    LSB  40      v7   hard
i386     i686-linux-gnu        i686     i686     linux/386     qemu-i386    pentium2   32    LSB  3       -    -
ppc64el  powerpc64le-linux-gnu ppc64le  ppc64le  linux/ppc64le qemu-ppc64le power8     64    LSB  21      -    -
riscv64  riscv64-linux-gnu     riscv64  riscv64  linux/riscv64 qemu-riscv64 sifive-u54 64    LSB  243     -    -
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

# Not the processor's name, which a cross build gives as it likes
# (debhelper says armv7l for armel and armhf alike) and a 32-bit user space
# on a 64-bit kernel reports as the kernel's: what the compiler makes. Not
# LTO's bitcode either, which has no ELF header.
function(fixedtext_architecture_built out dir readelf)
  file(REMOVE "${dir}/probe.o")
  file(WRITE "${dir}/probe.cpp" "int fixedtext_probe();\nint fixedtext_probe() { return 0; }\n")
  list(JOIN ARGN " " command)
  execute_process(COMMAND ${ARGN} -fno-lto -c probe.cpp -o probe.o WORKING_DIRECTORY "${dir}"
    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(failed)
    message(FATAL_ERROR "fixedtext: ${command} cannot compile a probe to tell what it builds for:\n${output}")
  endif()
  file(READ "${dir}/probe.o" header HEX LIMIT 20)
  if(NOT header MATCHES "^7f454c46(0[12])(0[12])")
    message(FATAL_ERROR "fixedtext: ${command} compiles no ELF object file, so it builds for no Linux architecture")
  endif()
  math(EXPR class "32 * ${CMAKE_MATCH_1}")
  set(data LSB)
  string(SUBSTRING "${header}" 36 4 machine)
  if(CMAKE_MATCH_2 STREQUAL "02")
    set(data MSB)
  else()
    string(REGEX REPLACE "(..)(..)" "\\2\\1" machine "${machine}")
  endif()
  math(EXPR machine "0x${machine}")
  set(arm "")
  set(float "")
  set(programs "${class}-bit ${data} ELF machine ${machine}")
  if(machine EQUAL 40)
    if(NOT readelf)
      message(FATAL_ERROR "fixedtext: readelf tells ARM's CPU architecture and float ABI, "
        "and it is not found (Debian: binutils)")
    endif()
    execute_process(COMMAND "${readelf}" -W --arch-specific "${dir}/probe.o"
      OUTPUT_VARIABLE attributes COMMAND_ERROR_IS_FATAL ANY)
    if(attributes MATCHES "Tag_CPU_arch: ([^\n]+)|TagName: CPU_arch\n *Description: ARM ([^\n]+)")
      set(arm "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
    endif()
    set(float soft)
    if(attributes MATCHES "Tag_ABI_VFP_args: VFP registers|TagName: ABI_VFP_args\n *Description: AAPCS VFP")
      set(float hard)
    endif()
    string(APPEND programs ", ARM ${arm} ${float}-float")
  endif()
  set(found "")
  foreach(name IN LISTS FIXEDTEXT_ARCHITECTURES)
    fixedtext_architecture("${name}" arch)
    if("${arch_ELF_CLASS} ${arch_ELF_DATA} ${arch_ELF_MACHINE} ${arch_ARM_ARCH} ${arch_ARM_FLOAT}"
       STREQUAL "${class} ${data} ${machine} ${arm} ${float}")
      set(found "${name}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
  set(${out}_PROGRAMS "${programs}" PARENT_SCOPE)
endfunction()

function(fixedtext_architecture_of_build out)
  set(command "${CMAKE_CXX_COMPILER}" ${CMAKE_CXX_COMPILER_ARG1})
  if(CMAKE_CXX_COMPILER_TARGET AND CMAKE_CXX_COMPILE_OPTIONS_TARGET)
    list(APPEND command "${CMAKE_CXX_COMPILE_OPTIONS_TARGET}${CMAKE_CXX_COMPILER_TARGET}")
  endif()
  set(flags "${CMAKE_CXX_FLAGS}")
  if(CMAKE_BUILD_TYPE)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
    string(APPEND flags " ${CMAKE_CXX_FLAGS_${config}}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  fixedtext_architecture_built(found "${CMAKE_BINARY_DIR}/CMakeFiles/fixedtext_architecture"
    "${CMAKE_READELF}" ${command} ${flags})
  set(${out} "${found}" PARENT_SCOPE)
  set(${out}_PROGRAMS "${found_PROGRAMS}" PARENT_SCOPE)
endfunction()

function(fixedtext_architecture_qemu name variable out)
  fixedtext_architecture("${name}" arch)
  fixedtext_find_tool(${variable} NAMES ${arch_QEMU} ${arch_QEMU}-static PACKAGE qemu-user
    DOC "qemu-user, which runs ${name} programs")
  set(command "")
  if(${variable})
    set(command "${${variable}}")
    if(arch_QEMU_CPU)
      list(APPEND command -cpu "${arch_QEMU_CPU}")
    endif()
  endif()
  set(${out} "${command}" PARENT_SCOPE)
endfunction()

function(fixedtext_architecture_runner name out)
  fixedtext_architecture("${name}" arch)
  cmake_host_system_information(RESULT processor QUERY OS_PLATFORM)
  if(arch_UNAME STREQUAL processor)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  fixedtext_architecture_qemu("${name}" FIXEDTEXT_QEMU_${name} command)
  if(NOT command)
    message(FATAL_ERROR "fixedtext: no ${arch_QEMU} to run ${name} programs (Debian: qemu-user)")
  endif()
  set(${out} "${command}" PARENT_SCOPE)
endfunction()
