# Builds fixedtext.wasm, a WebAssembly command module for WASI preview 1,
# with clang++ and Debian's wasi-libc, lld (wasm-ld) and
# libclang-rt-dev-wasm32 (the compiler's built-ins). The tests run it under
# Node.js's WASI and the npm package @wasmer/wasi (tests/wasi).

set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# CMake 3.25 has no platform file for WASI; cmake/Platform/WASI.cmake is one.
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/..")

include("${CMAKE_CURRENT_LIST_DIR}/../Tools.cmake")
fixedtext_find_tool(CMAKE_CXX_COMPILER NAMES clang++ PACKAGE clang DOC "clang++, which builds the WASI module" REQUIRED)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# wasi-libc ships no C++ run-time library, so clang++ must not ask for
# libc++: a program for this target links against the C library alone.
set(CMAKE_EXE_LINKER_FLAGS_INIT -nostdlib++)
