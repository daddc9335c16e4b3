# Cross-builds fixedtext.exe, a Windows x64 console program, with MinGW-w64
# (Debian: g++-mingw-w64-x86-64-posix or -win32), and runs what it builds
# under Wine (Debian: wine64).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(triplet x86_64-w64-mingw32)

find_program(CMAKE_CXX_COMPILER NAMES ${triplet}-g++-posix ${triplet}-g++-win32 ${triplet}-g++ REQUIRED)
# GoogleTest's build enables C as well.
find_program(CMAKE_C_COMPILER NAMES ${triplet}-gcc-posix ${triplet}-gcc-win32 ${triplet}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${triplet}-windres)

# Debian installs the 64-bit Wine loader outside PATH.
find_program(FIXEDTEXT_WINE NAMES wine64 wine PATHS /usr/lib/wine
  DOC "Wine, which runs the Windows program and its tests")
if(FIXEDTEXT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${FIXEDTEXT_WINE}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
