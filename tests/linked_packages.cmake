# Fails unless the program's link map names, among the Debian packages its
# link took files from, that of the C library the build says it links
# against and no other C library's, and unless packaging/release/licences
# gives the licence of every one of them, as the release's SBOM does, and,
# where its row says what the files linked in are built from, says it of
# each of them.
#
# Run with cmake -P, given MAP (the program's), BINARY_DIR, C_LIBRARY (musl,
# glibc, msvcrt or wasi-libc) and LICENCES (the table).

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/LinkMap.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/DebianPackages.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/LicenceTable.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/CheckFailures.cmake")

# Each C library by the name of its package's: MinGW-w64's for Windows.
set(libraries musl glibc msvcrt wasi-libc)
set(musl "^musl-dev:")
set(glibc "^libc6-dev(-[a-z0-9]+-cross)?:")
set(msvcrt "^mingw-w64-[a-z0-9-]+-dev:")
set(wasi-libc "^wasi-libc:")
if(NOT C_LIBRARY IN_LIST libraries)
  message(FATAL_ERROR "no C library ${C_LIBRARY}; one of ${libraries}")
endif()

fixedtext_link_map_files("${MAP}" "${BINARY_DIR}" files)
fixedtext_dpkg_owners(packages ${files})
fixedtext_licence_table("${LICENCES}" licence)

foreach(library IN LISTS libraries)
  set(named "")
  foreach(package IN LISTS packages)
    if(package MATCHES "${${library}}")
      list(APPEND named "${package}")
    endif()
  endforeach()
  if(library STREQUAL C_LIBRARY AND NOT named)
    fixedtext_check_fail("the link names no package of ${library}")
  elseif(NOT library STREQUAL C_LIBRARY AND named)
    fixedtext_check_fail("a build against ${C_LIBRARY} links in ${named}, of ${library}")
  endif()
endforeach()
foreach(package IN LISTS packages)
  string(REGEX REPLACE ":.*" "" name "${package}")
  fixedtext_licence_row(row licence "${name}")
  if(NOT row)
    fixedtext_check_fail("${LICENCES} has no licence for ${name}")
  endif()
endforeach()
# Where the row says what each file linked in is built from, it says it of
# every file this link took.
foreach(file IN LISTS files)
  fixedtext_dpkg_owners(owners "${file}")
  foreach(package IN LISTS owners)
    string(REGEX REPLACE ":.*" "" name "${package}")
    fixedtext_licence_row(row licence "${name}")
    fixedtext_licence_built(folders licence "${name}" "${file}")
    if(row AND licence_${row}_built AND NOT folders)
      fixedtext_check_fail("${LICENCES} does not say what ${file} of ${name} is built from")
    endif()
  endforeach()
endforeach()
list(JOIN packages " " packages)
fixedtext_check_report("the link took files of ${packages}" "the link took files of ${packages}, each with a licence")
