# How fixedtext is linked, and the hardening every linkage gets.
#
# A run of fixedtext is almost all process start-up, so the default is a
# static PIE, which skips the dynamic loader, against musl where it is found:
# glibc's static start-up probes the processor with cpuid, which traps to the
# hypervisor on a virtual machine, and applies relocations that musl's does
# not need. A Windows program is linked statically so that it needs no DLL
# of the toolchain's; a WASI module always is. Sets FIXEDTEXT_LINKAGE
# (static or dynamic) and FIXEDTEXT_C_LIBRARY (musl or glibc on Linux,
# msvcrt on Windows, wasi-libc for WASI) for the tests and the packages.

include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

option(FIXEDTEXT_STATIC "Link fixedtext as a static PIE where the toolchain can" ON)
set(FIXEDTEXT_LIBC auto CACHE STRING
  "C library of the static build: auto (musl where found, else glibc), musl or glibc")
set_property(CACHE FIXEDTEXT_LIBC PROPERTY STRINGS auto musl glibc)
if(NOT FIXEDTEXT_LIBC MATCHES "^(auto|musl|glibc)$")
  message(FATAL_ERROR "FIXEDTEXT_LIBC is ${FIXEDTEXT_LIBC}; it must be auto, musl or glibc")
endif()

# The linker's map of the link, beside the program and not installed: the
# release's SBOM reads from it the files the program took in
# (cmake/LinkMap.cmake). It changes nothing in the program. Named after the
# target linked, as a test's probe takes the program's options.
check_linker_flag(CXX "LINKER:-Map=probe.map" FIXEDTEXT_LINKER_HAS_MAP)
if(FIXEDTEXT_LINKER_HAS_MAP)
  target_link_options(fixedtext PRIVATE "LINKER:-Map=$<TARGET_FILE:$<TARGET_PROPERTY:NAME>>.map")
endif()

if(WIN32)
  # Linked statically, a Windows program needs no DLL that Windows does not
  # ship: only KERNEL32.dll and the C runtime. Its hardening is address
  # space layout randomisation, 64-bit too, and no code run from data.
  if(FIXEDTEXT_LIBC STREQUAL "musl")
    message(FATAL_ERROR "FIXEDTEXT_LIBC=musl: there is no musl for Windows")
  endif()
  set(FIXEDTEXT_LINKAGE dynamic)
  # MinGW-w64's start-up code and library over Windows's own msvcrt.dll.
  set(FIXEDTEXT_C_LIBRARY msvcrt)
  if(FIXEDTEXT_STATIC)
    check_linker_flag(CXX -static FIXEDTEXT_LINKER_HAS_STATIC)
    if(FIXEDTEXT_LINKER_HAS_STATIC)
      target_link_options(fixedtext PRIVATE -static)
      set(FIXEDTEXT_LINKAGE static)
    endif()
  endif()
  message(STATUS "fixedtext: building a ${FIXEDTEXT_LINKAGE}ally linked Windows program")
  foreach(flag IN ITEMS dynamicbase high-entropy-va nxcompat)
    string(MAKE_C_IDENTIFIER "FIXEDTEXT_LINKER_HAS_${flag}" result)
    string(TOUPPER "${result}" result)
    check_linker_flag(CXX "LINKER:--${flag}" ${result})
    if(${result})
      target_link_options(fixedtext PRIVATE "LINKER:--${flag}")
    endif()
  endforeach()
  return()
endif()

if(WASI)
  # WASI has no dynamic linking: a module holds all its code, wasi-libc's
  # too. The ELF hardening below does not apply to WebAssembly: the runtime
  # keeps code, the call stack and the module's memory apart. What is left
  # is the C stack in that memory, placed first so that an overflow traps
  # rather than overwrite data. Stripped at link, as the module ships as
  # built.
  if(NOT FIXEDTEXT_STATIC OR FIXEDTEXT_SANITIZE OR FIXEDTEXT_LIBC MATCHES "^(musl|glibc)$")
    message(FATAL_ERROR "a WASI module is linked statically against wasi-libc, without sanitizers: "
      "leave FIXEDTEXT_STATIC, FIXEDTEXT_LIBC and FIXEDTEXT_SANITIZE at their defaults")
  endif()
  set(FIXEDTEXT_LINKAGE static)
  set(FIXEDTEXT_C_LIBRARY wasi-libc)
  # No CMake names a program for WASI with a suffix of its own.
  set_target_properties(fixedtext PROPERTIES SUFFIX .wasm)
  target_link_options(fixedtext PRIVATE LINKER:--strip-all)
  check_linker_flag(CXX LINKER:--stack-first FIXEDTEXT_LINKER_HAS_STACK_FIRST)
  set(stack "")
  if(FIXEDTEXT_LINKER_HAS_STACK_FIRST)
    target_link_options(fixedtext PRIVATE LINKER:--stack-first)
    set(stack ", its stack first in memory")
  endif()
  message(STATUS "fixedtext: building a statically linked WASI module against wasi-libc${stack}; "
    "the ELF hardening does not apply to WebAssembly")
  return()
endif()

set(FIXEDTEXT_LINKAGE dynamic)
set(FIXEDTEXT_C_LIBRARY glibc)
if(FIXEDTEXT_LIBC STREQUAL "musl" AND (FIXEDTEXT_SANITIZE OR NOT FIXEDTEXT_STATIC))
  message(FATAL_ERROR "FIXEDTEXT_LIBC=musl needs a static build: "
    "set FIXEDTEXT_STATIC=ON and FIXEDTEXT_SANITIZE=OFF")
elseif(FIXEDTEXT_STATIC AND FIXEDTEXT_SANITIZE)
  message(STATUS "fixedtext: the sanitizers need the dynamic C library; not linking statically")
elseif(FIXEDTEXT_STATIC)
  if(FIXEDTEXT_LIBC STREQUAL "musl")
    find_package(Musl REQUIRED)
  elseif(FIXEDTEXT_LIBC STREQUAL "auto")
    find_package(Musl)
  endif()
  if(Musl_FOUND)
    set(FIXEDTEXT_LINKAGE static)
    set(FIXEDTEXT_C_LIBRARY musl)
  else()
    if(FIXEDTEXT_LIBC STREQUAL "auto")
      message(STATUS "fixedtext: musl not found (Debian: musl-dev); linking against glibc")
    endif()
    set(CMAKE_REQUIRED_FLAGS "${CMAKE_CXX_COMPILE_OPTIONS_PIE}")
    check_linker_flag(CXX -static-pie FIXEDTEXT_LINKER_HAS_STATIC_PIE)
    unset(CMAKE_REQUIRED_FLAGS)
    if(FIXEDTEXT_LINKER_HAS_STATIC_PIE)
      set(FIXEDTEXT_LINKAGE static)
    else()
      message(STATUS "fixedtext: the toolchain cannot link a static PIE")
    endif()
  endif()
endif()

# Every linkage is a PIE, and every command says so, as a distribution's
# check of its build log (blhc) reads them: a static PIE is compiled and
# linked with the compiler's PIE options too, then -static-pie, which must
# come last, as g++ takes the last of -pie and -static-pie. Musl::static_pie's
# options come after the target's own. clang++ takes -static-pie alone, and
# warns that -pie goes unused: it is left out of clang++'s link.
if(FIXEDTEXT_LINKAGE STREQUAL "static")
  target_compile_options(fixedtext PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  set(link_pie ${CMAKE_CXX_LINK_OPTIONS_PIE})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(REMOVE_ITEM link_pie -pie)
  endif()
  target_link_options(fixedtext PRIVATE ${link_pie})
  if(FIXEDTEXT_C_LIBRARY STREQUAL "musl")
    target_link_libraries(fixedtext PRIVATE Musl::static_pie)
  else()
    target_link_options(fixedtext PRIVATE -static-pie)
  endif()
else()
  check_pie_supported(LANGUAGES CXX)
  if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
    message(WARNING "fixedtext: the toolchain cannot link a PIE")
  endif()
  set_target_properties(fixedtext PROPERTIES POSITION_INDEPENDENT_CODE ON)
endif()
message(STATUS "fixedtext: building a ${FIXEDTEXT_LINKAGE}ally linked PIE against ${FIXEDTEXT_C_LIBRARY}")

# Full RELRO, a stack that cannot run code, and compact relocations. musl
# 1.2.3 does not apply packed relative relocations in a static PIE: with them
# it crashes before main.
set(hardening relro now noexecstack)
if(NOT FIXEDTEXT_C_LIBRARY STREQUAL "musl")
  list(APPEND hardening pack-relative-relocs)
endif()
set(FIXEDTEXT_PACKED_RELOCATIONS OFF)
foreach(keyword IN LISTS hardening)
  string(MAKE_C_IDENTIFIER "FIXEDTEXT_LINKER_HAS_Z_${keyword}" result)
  string(TOUPPER "${result}" result)
  # Not check_linker_flag: a GNU ld that does not know a keyword only warns
  # that it ignores it, which check_linker_flag misses for a LINKER: flag.
  set(CMAKE_REQUIRED_LINK_OPTIONS "LINKER:-z,${keyword}")
  check_cxx_source_compiles("int main() { return 0; }" ${result}
    FAIL_REGEX "-z ${keyword} ignored" "unknown -z option")
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(${result})
    target_link_options(fixedtext PRIVATE "LINKER:-z,${keyword}")
    if(keyword STREQUAL "pack-relative-relocs")
      set(FIXEDTEXT_PACKED_RELOCATIONS ON)
    endif()
  endif()
endforeach()
