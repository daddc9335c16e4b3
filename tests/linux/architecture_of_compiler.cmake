# Checks which row of cmake/Architectures.cmake fixedtext_architecture_built
# gives a compiler and its flags, whatever the processor is called: a table
# of cases, each row's, the build's flags over the target (LTO's bitcode
# too), ones that differ from a row in one column only and processors
# without a row, with clang++'s --target (a probe without headers needs no
# libraries) and Debian's cross compilers, each with GNU readelf and with
# llvm-readelf where it is found; and the compilers it rejects, one that
# cannot compile and one that makes no ELF file. A compiler that is not
# found leaves its cases out and says so. The build's own compiler has
# cases on every machine, whatever else is installed: alone and with LTO,
# for the row of the architecture it is known to build for, and the two
# rejections.
#
# Run with cmake -P, given MODULE (cmake/Architectures.cmake), WORK_DIR, a
# folder of its own, CXX, the build's compiler, CXX_TARGET, its target
# option (clang's --target=, or empty), and ARCH, the Debian architecture it builds for, which a
# cross build names; empty for a native one, where dpkg says it (or, on a
# machine without dpkg, uname -m). Given CASE, a compiler and its flags,
# and READELF instead, it prints what that compiler builds for, so that a
# compiler the module rejects ends only that run.

cmake_minimum_required(VERSION 3.25)
include("${MODULE}")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/CheckFailures.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/Tools.cmake")
if(DEFINED CASE)
  fixedtext_architecture_built(arch "${WORK_DIR}" "${READELF}" ${CASE})
  if(NOT arch)
    set(arch -)
  endif()
  message(STATUS "${arch}|${arch_PROGRAMS}")
  return()
endif()

# Each case: the compiler and its flags, the row (- for none) and what the
# compiler's programs are.
set(clang
  "clang++ --target=x86_64-linux-gnu|amd64|64-bit LSB ELF machine 62"
  "clang++ --target=aarch64-linux-gnu|arm64|64-bit LSB ELF machine 183"
  "clang++ --target=armv5te-linux-gnueabi|armel|32-bit LSB ELF machine 40, ARM v5TE soft-float"
  "clang++ --target=armv7a-linux-gnueabihf|armhf|32-bit LSB ELF machine 40, ARM v7 hard-float"
  "clang++ --target=i686-linux-gnu|i386|32-bit LSB ELF machine 3"
  "clang++ --target=powerpc64le-linux-gnu|ppc64el|64-bit LSB ELF machine 21"
  "clang++ --target=riscv64-linux-gnu|riscv64|64-bit LSB ELF machine 243"
  "clang++ --target=s390x-linux-gnu|s390x|64-bit MSB ELF machine 22"
  # The flags over the target, as the build gives them; LTO's bitcode too.
  "clang++ --target=x86_64-linux-gnu -m32|i386|32-bit LSB ELF machine 3"
  "clang++ --target=armv7a-linux-gnueabihf -flto -O2|armhf|32-bit LSB ELF machine 40, ARM v7 hard-float"
  # A row's but for the class, the byte order, the float ABI or the CPU.
  "clang++ --target=x86_64-linux-gnux32|-|32-bit LSB ELF machine 62"
  "clang++ --target=powerpc64-linux-gnu|-|64-bit MSB ELF machine 21"
  "clang++ --target=riscv32-linux-gnu|-|32-bit LSB ELF machine 243"
  "clang++ --target=armv7a-linux-gnueabi|-|32-bit LSB ELF machine 40, ARM v7 soft-float"
  "clang++ --target=armv7a-linux-gnueabihf -mfloat-abi=softfp|-|32-bit LSB ELF machine 40, ARM v7 soft-float"
  "clang++ --target=armv5te-linux-gnueabihf|-|32-bit LSB ELF machine 40, ARM v5TE hard-float"
  "clang++ --target=armv4t-linux-gnueabi|-|32-bit LSB ELF machine 40, ARM v4T soft-float"
  # Processors without a row.
  "clang++ --target=mips64el-linux-gnuabi64|-|64-bit LSB ELF machine 8"
  "clang++ --target=mips64-linux-gnuabi64|-|64-bit MSB ELF machine 8")
set(gnu
  "aarch64-linux-gnu-g++|arm64|64-bit LSB ELF machine 183"
  "arm-linux-gnueabi-g++|armel|32-bit LSB ELF machine 40, ARM v5TE soft-float"
  "arm-linux-gnueabi-g++ -march=armv7-a|-|32-bit LSB ELF machine 40, ARM v7 soft-float"
  "arm-linux-gnueabihf-g++|armhf|32-bit LSB ELF machine 40, ARM v7 hard-float"
  "arm-linux-gnueabihf-g++ -mfloat-abi=softfp|-|32-bit LSB ELF machine 40, ARM v7 soft-float"
  "i686-linux-gnu-g++|i386|32-bit LSB ELF machine 3"
  "powerpc64le-linux-gnu-g++|ppc64el|64-bit LSB ELF machine 21"
  "riscv64-linux-gnu-g++|riscv64|64-bit LSB ELF machine 243"
  "s390x-linux-gnu-g++|s390x|64-bit MSB ELF machine 22")

# The build's own compiler, and what it builds for as told apart from the
# module: by the build's preset, by dpkg or by the kernel.
if(NOT ARCH)
  fixedtext_find_tool(DPKG NAMES dpkg PACKAGE dpkg DOC "dpkg, which names this machine's architecture")
  if(DPKG)
    execute_process(COMMAND "${DPKG}" --print-architecture OUTPUT_VARIABLE ARCH
      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  else()
    cmake_host_system_information(RESULT processor QUERY OS_PLATFORM)
    fixedtext_architecture_of("${processor}" ARCH)
  endif()
endif()
string(STRIP "${CXX} ${CXX_TARGET}" native)
if(ARCH IN_LIST FIXEDTEXT_ARCHITECTURES)
  fixedtext_architecture("${ARCH}" row)
  set(programs "${row_ELF_CLASS}-bit ${row_ELF_DATA} ELF machine ${row_ELF_MACHINE}")
  if(row_ARM_ARCH)
    string(APPEND programs ", ARM ${row_ARM_ARCH} ${row_ARM_FLOAT}-float")
  endif()
  list(APPEND gnu "${native}|${ARCH}|${programs}" "${native} -flto -O2|${ARCH}|${programs}")
else()
  message(STATUS "${native} builds for ${ARCH}, which has no row; its own cases are the rejections")
endif()

fixedtext_find_tool(READELF_GNU NAMES readelf PACKAGE binutils DOC "readelf, which reads what each compiler builds"
  REQUIRED)
fixedtext_find_tool(READELF_LLVM NAMES llvm-readelf PACKAGE llvm DOC "llvm-readelf, which reads it again"
  WITHOUT "checked with GNU readelf alone")
set(readelfs "${READELF_GNU}")
if(READELF_LLVM)
  list(APPEND readelfs "${READELF_LLVM}")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
function(built_for command readelf result_variable)
  fixedtext_check_run(result "${CMAKE_CURRENT_LIST_FILE}" "-DMODULE=${MODULE}" "-DWORK_DIR=${WORK_DIR}/probe"
    "-DCASE=${command}" "-DREADELF=${readelf}")
  set(${result_variable} "${result}" PARENT_SCOPE)
endfunction()

set(checked 0)
set(missing "")
foreach(case IN LISTS clang gnu)
  string(REPLACE "|" ";" case "${case}")
  list(POP_FRONT case command)
  list(JOIN case "|" expected)
  separate_arguments(command UNIX_COMMAND "${command}")
  list(GET command 0 compiler)
  string(MAKE_C_IDENTIFIER "COMPILER_${compiler}" variable)
  find_program(${variable} "${compiler}")
  if(NOT ${variable})
    list(APPEND missing "${compiler}")
    continue()
  endif()
  foreach(readelf IN LISTS readelfs)
    built_for("${command}" "${readelf}" got)
    if(NOT got STREQUAL "${expected}")
      list(JOIN command " " shown)
      fixedtext_check_fail("${shown} (${readelf}): ${got}, not ${expected}")
    endif()
  endforeach()
  math(EXPR checked "${checked} + 1")
endforeach()
if(missing)
  list(REMOVE_DUPLICATES missing)
  list(JOIN missing ", " missing)
  message(STATUS "not found, their cases left out: ${missing}")
endif()

# A compiler that cannot compile the probe, and one that builds no ELF
# programs: errors, not an architecture of none.
set(errors
  "${native} -fno-such-option|cannot compile a probe"
  "${native} -S|compiles no ELF object file")
if(COMPILER_clang__)
  list(APPEND errors "clang++ --target=x86_64-w64-windows-gnu|compiles no ELF object file")
endif()
foreach(case IN LISTS errors)
  string(REPLACE "|" ";" case "${case}")
  list(POP_FRONT case command expected)
  separate_arguments(command UNIX_COMMAND "${command}")
  built_for("${command}" "${READELF_GNU}" got)
  if(NOT got MATCHES "^error: .*${expected}")
    list(JOIN command " " shown)
    fixedtext_check_fail("${shown}: ${got}, not an error saying \"${expected}\"")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()

fixedtext_check_report("what the compiler builds for, read wrongly"
  "${checked} compilers and flags, each for its row or none, or rejected")
