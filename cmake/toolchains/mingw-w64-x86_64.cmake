# Cross-builds fixedtext.exe, a Windows x64 console program, with MinGW-w64
# (Debian: g++-mingw-w64-x86-64-posix or -win32), and runs what it builds
# under Wine (Debian: wine64).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(triplet x86_64-w64-mingw32)

include("${CMAKE_CURRENT_LIST_DIR}/../Tools.cmake")
fixedtext_find_tool(CMAKE_CXX_COMPILER NAMES ${triplet}-g++-posix ${triplet}-g++-win32 ${triplet}-g++
  PACKAGE g++-mingw-w64-x86-64-posix DOC "MinGW-w64's g++, which builds the Windows program" REQUIRED)
# GoogleTest's build enables C as well.
fixedtext_find_tool(CMAKE_C_COMPILER NAMES ${triplet}-gcc-posix ${triplet}-gcc-win32 ${triplet}-gcc
  PACKAGE gcc-mingw-w64-x86-64-posix DOC "MinGW-w64's gcc, which builds GoogleTest's C parts")
fixedtext_find_tool(CMAKE_RC_COMPILER NAMES ${triplet}-windres PACKAGE binutils-mingw-w64-x86-64
  DOC "MinGW-w64's windres, which compiles Windows resources")

include("${CMAKE_CURRENT_LIST_DIR}/../Wine.cmake")
if(FIXEDTEXT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${FIXEDTEXT_WINE}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
