# Fails unless cmake/Prerequisites.cmake reads doc/prerequisites, the
# tree's own, with no error, and small files as their header says: the
# purposes in order, each one's packages (NAME:ARCH too), the places
# without @, comments and blank lines passed over; an error naming each
# place that holds a purpose without a line, each purpose no place holds,
# a file without @host, and each line of neither form; and
# fixedtext_place_packages giving a place's packages each once, in the
# order of the file's lines, not of the place's.
#
# Run with cmake -P, given SOURCE_DIR and WORK_DIR, a folder of its own.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/CheckFailures.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/Prerequisites.cmake")

fixedtext_prerequisites("${SOURCE_DIR}/doc/prerequisites" tree)
foreach(error IN LISTS tree_ERRORS)
  fixedtext_check_fail("doc/prerequisites: ${error}")
endforeach()
if(NOT tree_PURPOSES OR NOT "host" IN_LIST tree_PLACES)
  fixedtext_check_fail("doc/prerequisites reads as no purposes or no host: ${tree_PURPOSES}, ${tree_PLACES}")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
# Each case: a file, and what its errors must name, a pattern each, in
# their order (none for a file read cleanly).
set(cases clean place_without_line purpose_in_no_place no_host neither_form)
set(clean_file "# A comment: not a line.
@host: build test
@chroot: test

build: cmake g++ musl-dev:arm64
# The tests.
test: strace  cmake	git
")
set(clean_errors "")
set(place_without_line_file "@host: build tset\n@chroot: build\nbuild: cmake\n")
set(place_without_line_errors "@host.* tset")
set(purpose_in_no_place_file "@host: build\nbuild: cmake\ntest: strace\nformat: clang-format\n")
set(purpose_in_no_place_errors " test:" " format:")
set(no_host_file "@release: build\nbuild: cmake\n")
set(no_host_errors "@host")
set(neither_form_file "@host: build\nbuild: cmake\nBuild: g++\ntest strace\n  \n")
set(neither_form_errors "Build: g\\+\\+" "test strace")
foreach(case IN LISTS cases)
  file(WRITE "${WORK_DIR}/${case}" "${${case}_file}")
  fixedtext_prerequisites("${WORK_DIR}/${case}" read)
  list(LENGTH read_ERRORS got)
  list(LENGTH ${case}_errors expected)
  if(NOT got EQUAL expected)
    fixedtext_check_fail("${case}: ${got} errors, not ${expected}: ${read_ERRORS}")
    continue()
  endif()
  foreach(error IN ZIP_LISTS read_ERRORS ${case}_errors)
    if(NOT error_0 MATCHES "${error_1}")
      fixedtext_check_fail("${case}: the error \"${error_0}\" does not name ${error_1}")
    endif()
  endforeach()
endforeach()

# What the clean file reads as, and the packages of its places.
fixedtext_prerequisites("${WORK_DIR}/clean" read)
foreach(pair IN ITEMS
    "PURPOSES=build;test" "PLACES=host;chroot" "PLACE_host=build;test" "PLACE_chroot=test"
    "PACKAGES_build=cmake;g++;musl-dev:arm64" "PACKAGES_test=strace;cmake;git")
  string(REGEX MATCH "^([^=]+)=(.*)$" pair "${pair}")
  if(NOT "${read_${CMAKE_MATCH_1}}" STREQUAL "${CMAKE_MATCH_2}")
    fixedtext_check_fail("clean: ${CMAKE_MATCH_1} is ${read_${CMAKE_MATCH_1}}, not ${CMAKE_MATCH_2}")
  endif()
endforeach()
file(WRITE "${WORK_DIR}/order" "@host: test build\n@chroot: test\nbuild: cmake g++\ntest: strace cmake git\n")
fixedtext_prerequisites("${WORK_DIR}/order" read)
foreach(pair IN ITEMS "host=cmake;g++;strace;git" "chroot=strace;cmake;git" "absent=")
  string(REGEX MATCH "^([^=]+)=(.*)$" pair "${pair}")
  set(place "${CMAKE_MATCH_1}")
  set(expected "${CMAKE_MATCH_2}")
  fixedtext_place_packages(read "${place}" packages)
  if(NOT packages STREQUAL expected)
    fixedtext_check_fail("the packages of @${place}: ${packages}, not ${expected}")
  endif()
endforeach()

fixedtext_check_report("cmake/Prerequisites.cmake does not read as doc/prerequisites' header says"
  "cmake/Prerequisites.cmake read doc/prerequisites and the small files as their header says")
