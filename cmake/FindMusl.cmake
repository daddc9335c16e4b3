# Finds musl, a C library made for small static programs, for the target the
# C++ compiler builds for, and checks that a static PIE links against it.
#
# A static PIE against musl is linked by hand: the compiler's own driver
# links its C library and C++ runtime, and Debian's musl-gcc.specs cannot
# make a static PIE (it still writes an interpreter into the binary). So the
# link line is musl's rcrt1.o, crti.o and crtn.o, the compiler's crtbeginS.o,
# crtendS.o, libgcc.a and libgcc_eh.a, and musl's libc.a, with nothing else.
# The libraries are a group, as the compiler's driver links them: on 32-bit
# ARM, libgcc's division calls musl's raise(), and code that may throw needs
# libgcc_eh's unwinder, which needs musl's dl_iterate_phdr().
#
# Sets Musl_FOUND, Musl_INCLUDE_DIR and Musl_LIBRARY_DIR, and, when found,
# the target Musl::static_pie: link a target with it to compile against
# musl's headers (the C headers only: there is no C++ library for musl) and
# link a static PIE against musl alone.

include(CheckCXXSourceCompiles)
include(FindPackageHandleStandardArgs)

# Debian names musl's folders after the target's triplet with -musl for
# -gnu, and the ABI after it kept, arm-linux-gnueabihf, arm-linux-musleabihf;
# or left out, as for mips64el-linux-gnuabi64, mips64el-linux-musl.
if(CMAKE_LIBRARY_ARCHITECTURE MATCHES "^(.*)-gnu([^-]*)$")
  set(_musl_triplets "${CMAKE_MATCH_1}-musl${CMAKE_MATCH_2}" "${CMAKE_MATCH_1}-musl")
  list(REMOVE_DUPLICATES _musl_triplets)
else()
  set(_musl_triplets "${CMAKE_SYSTEM_PROCESSOR}-linux-musl")
endif()
list(GET _musl_triplets 0 _musl_triplet)

# bits/alltypes.h is musl's own; glibc's headers have no such file.
set(_musl_suffixes "")
foreach(_musl_name IN LISTS _musl_triplets)
  list(APPEND _musl_suffixes "${_musl_name}" "${_musl_name}/include")
endforeach()
find_path(Musl_INCLUDE_DIR NAMES bits/alltypes.h PATH_SUFFIXES ${_musl_suffixes} musl/include
  DOC "musl's C headers")
# Debian's musl-dev for another architecture (multiarch, musl-dev:arm64) is
# installed beside the host's own, outside a cross toolchain's root; the
# triplet's folder holds that target's files alone.
if(NOT Musl_INCLUDE_DIR AND CMAKE_CROSSCOMPILING)
  find_path(Musl_INCLUDE_DIR NAMES bits/alltypes.h PATH_SUFFIXES ${_musl_triplets}
    NO_CMAKE_FIND_ROOT_PATH DOC "musl's C headers")
endif()
# The libraries are in the folder of the triplet that the headers are in.
foreach(_musl_name IN LISTS _musl_triplets)
  if(Musl_INCLUDE_DIR MATCHES "/${_musl_name}(/include)?$")
    set(_musl_triplet "${_musl_name}")
    break()
  endif()
endforeach()
if(Musl_INCLUDE_DIR)
  # rcrt1.o is in glibc too, so look only beside musl's headers: the Debian
  # layout (include/T, lib/T) or musl's own (PREFIX/include, PREFIX/lib).
  find_path(Musl_LIBRARY_DIR NAMES rcrt1.o
    HINTS "${Musl_INCLUDE_DIR}/../../lib/${_musl_triplet}" "${Musl_INCLUDE_DIR}/../lib"
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
    DOC "musl's start files and static C library")
endif()

set(_musl_files "")
if(Musl_LIBRARY_DIR)
  foreach(_musl_file IN ITEMS crti.o crtn.o libc.a)
    string(MAKE_C_IDENTIFIER "Musl_${_musl_file}" _musl_var)
    find_file(${_musl_var} NAMES "${_musl_file}" PATHS "${Musl_LIBRARY_DIR}"
      NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    mark_as_advanced(${_musl_var})
    list(APPEND _musl_files ${_musl_var})
  endforeach()
endif()

# The compiler's start files and support library, for PIE code.
function(_musl_compiler_file var option)
  execute_process(COMMAND "${CMAKE_CXX_COMPILER}" ${CMAKE_CXX_COMPILER_ARG1} "${option}"
    OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed OR NOT IS_ABSOLUTE "${file}" OR NOT EXISTS "${file}")
    set(file "${var}-NOTFOUND")
  endif()
  set(${var} "${file}" CACHE FILEPATH "The compiler's ${option}" FORCE)
  mark_as_advanced(${var})
endfunction()
_musl_compiler_file(Musl_CRTBEGIN -print-file-name=crtbeginS.o)
_musl_compiler_file(Musl_CRTEND -print-file-name=crtendS.o)
_musl_compiler_file(Musl_LIBGCC -print-libgcc-file-name)
_musl_compiler_file(Musl_LIBGCC_EH -print-file-name=libgcc_eh.a)

set(_musl_compile_options -nostdinc -nostdinc++ ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
# The compiler's driver asks for no program interpreter with -static-pie,
# except on ARM, where it does not know -static-pie: there the linker is
# told.
set(_musl_link_options -static-pie -nostdlib LINKER:--no-dynamic-linker
  "${Musl_LIBRARY_DIR}/rcrt1.o" "${Musl_crti_o}" "${Musl_CRTBEGIN}")
set(_musl_link_libraries -Wl,--start-group "${Musl_libc_a}" "${Musl_LIBGCC}" "${Musl_LIBGCC_EH}"
  -Wl,--end-group "${Musl_CRTEND}" "${Musl_crtn_o}")

if(Musl_LIBRARY_DIR AND Musl_crti_o AND Musl_crtn_o AND Musl_libc_a
   AND Musl_CRTBEGIN AND Musl_CRTEND AND Musl_LIBGCC AND Musl_LIBGCC_EH)
  string(REPLACE ";" " " CMAKE_REQUIRED_FLAGS "${_musl_compile_options}")
  set(CMAKE_REQUIRED_INCLUDES "${Musl_INCLUDE_DIR}")
  set(CMAKE_REQUIRED_LINK_OPTIONS ${_musl_link_options})
  set(CMAKE_REQUIRED_LIBRARIES ${_musl_link_libraries})
  check_cxx_source_compiles([[
    #include <stdio.h>
    int main() { return puts("") == EOF; }
  ]] Musl_STATIC_PIE_LINKS)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_INCLUDES)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  unset(CMAKE_REQUIRED_LIBRARIES)
endif()

find_package_handle_standard_args(Musl
  REQUIRED_VARS Musl_INCLUDE_DIR Musl_LIBRARY_DIR ${_musl_files}
                Musl_CRTBEGIN Musl_CRTEND Musl_LIBGCC Musl_LIBGCC_EH Musl_STATIC_PIE_LINKS
  REASON_FAILURE_MESSAGE "install musl's headers and static library (Debian: musl-dev) for ${_musl_triplet}")

if(Musl_FOUND AND NOT TARGET Musl::static_pie)
  add_library(Musl::static_pie INTERFACE IMPORTED)
  set_target_properties(Musl::static_pie PROPERTIES
    INTERFACE_COMPILE_OPTIONS "${_musl_compile_options}"
    INTERFACE_INCLUDE_DIRECTORIES "${Musl_INCLUDE_DIR}"
    INTERFACE_LINK_OPTIONS "${_musl_link_options}"
    INTERFACE_LINK_LIBRARIES "${_musl_link_libraries}")
endif()
