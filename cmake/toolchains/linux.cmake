# Cross-builds fixedtext for Linux on the architecture FIXEDTEXT_ARCH names,
# Debian's name for a row of cmake/Architectures.cmake (arm64, armhf, ...),
# with Debian's g++-TRIPLET, and runs what it builds under qemu-user
# (Debian: qemu-user) on the CPU the row names, with the cross toolchain's
# libraries as its root: no binfmt_misc registration.
#   cmake --toolchain cmake/toolchains/linux.cmake -DFIXEDTEXT_ARCH=armhf ...
# FIXEDTEXT_ARCH may come from the environment instead.

# A build made in a chroot (cmake/Chroot.cmake) is configured with this file
# there, with the chroot's compilers; here, where the chroot is only made,
# the machine's own compiler will do.
if(FIXEDTEXT_CHROOT AND NOT DEFINED ENV{FIXEDTEXT_IN_CHROOT})
  # As below, for each check's test project.
  if(NOT "FIXEDTEXT_CHROOT" IN_LIST CMAKE_TRY_COMPILE_PLATFORM_VARIABLES)
    list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FIXEDTEXT_CHROOT)
  endif()
  return()
endif()

if(NOT FIXEDTEXT_ARCH AND DEFINED ENV{FIXEDTEXT_ARCH})
  set(FIXEDTEXT_ARCH "$ENV{FIXEDTEXT_ARCH}")
endif()
if(NOT FIXEDTEXT_ARCH)
  message(FATAL_ERROR "fixedtext: cmake/toolchains/linux.cmake builds for the architecture FIXEDTEXT_ARCH "
    "names (-DFIXEDTEXT_ARCH=armhf, say), and it is not set")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/../Architectures.cmake")
fixedtext_architecture("${FIXEDTEXT_ARCH}" arch)
set(FIXEDTEXT_ARCH "${FIXEDTEXT_ARCH}" CACHE STRING "Debian's name of the architecture to build for")
# Each check's test project reads this file again, and sees only the
# variables listed here.
if(NOT FIXEDTEXT_ARCH IN_LIST CMAKE_TRY_COMPILE_PLATFORM_VARIABLES)
  list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FIXEDTEXT_ARCH)
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR "${arch_UNAME}")

find_program(CMAKE_CXX_COMPILER NAMES ${arch_TRIPLET}-g++)
if(NOT CMAKE_CXX_COMPILER)
  message(FATAL_ERROR "fixedtext: no ${arch_TRIPLET}-g++ to build for ${FIXEDTEXT_ARCH} (Debian: g++-${arch_TRIPLET})")
endif()
# GoogleTest's build enables C as well.
find_program(CMAKE_C_COMPILER NAMES ${arch_TRIPLET}-gcc)

set(CMAKE_FIND_ROOT_PATH /usr/${arch_TRIPLET})
fixedtext_architecture_qemu("${FIXEDTEXT_ARCH}" FIXEDTEXT_QEMU qemu)
if(qemu)
  # The loader of a dynamic program (the suite's) looks in the root's /lib
  # first: where the root has no /etc/ld.so.cache, qemu gives it this
  # machine's, which names this machine's own 32-bit glibc on amd64
  # (libc6-i386), another build than the cross toolchain's loader.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu} -L "${CMAKE_FIND_ROOT_PATH}" -E LD_LIBRARY_PATH=/lib)
endif()

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
