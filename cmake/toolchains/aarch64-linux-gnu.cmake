# Cross-builds fixedtext for Linux on arm64 with Debian's g++-aarch64-linux-gnu,
# and runs what it builds under qemu-aarch64 (Debian: qemu-user) with the
# cross toolchain's libraries as its root: no binfmt_misc registration.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triplet aarch64-linux-gnu)

find_program(CMAKE_CXX_COMPILER NAMES ${triplet}-g++ REQUIRED)
# GoogleTest's build enables C as well.
find_program(CMAKE_C_COMPILER NAMES ${triplet}-gcc)

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
find_program(FIXEDTEXT_QEMU NAMES qemu-aarch64 qemu-aarch64-static
  DOC "qemu-user, which runs the arm64 program and its tests")
if(FIXEDTEXT_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${FIXEDTEXT_QEMU};-L;${CMAKE_FIND_ROOT_PATH}")
endif()

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
