# Fails unless the Debian package of every program that configure found
# (cmake/Tools.cmake records each) is on a line of doc/prerequisites that
# the place of the build holds, and that file reads as its header says,
# each line in a place: a tool that a build or a test runs and no such line
# names is missing from every machine or chroot set up by that list, and
# whatever needs it is left out there without a word from any test.
#
# Run with cmake -P, given TOOLS, the table configure wrote (a line for each
# program: its variable, name, package and help, tab separated),
# PREREQUISITES, doc/prerequisites, and PLACE, host or the chroot the build
# is made in.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/CheckFailures.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/Prerequisites.cmake")

# A package of another architecture, NAME:ARCH, is NAME's too. The file
# must read as its header says, every line in a place.
fixedtext_prerequisites("${PREREQUISITES}" prerequisites)
foreach(error IN LISTS prerequisites_ERRORS)
  fixedtext_check_fail("doc/prerequisites: ${error}")
endforeach()
if(NOT PLACE IN_LIST prerequisites_PLACES)
  fixedtext_check_fail("doc/prerequisites: no @${PLACE} line, for the place of this build")
endif()
fixedtext_place_packages(prerequisites "${PLACE}" listed)
list(TRANSFORM listed REPLACE ":.*" "")

file(STRINGS "${TOOLS}" tools)
if(NOT tools)
  fixedtext_check_fail("${TOOLS} records no program")
endif()
set(count 0)
foreach(tool IN LISTS tools)
  if(NOT tool MATCHES "^([^\t]+)\t([^\t]+)\t([^\t]+)\t([^\t]+)$")
    fixedtext_check_fail("${TOOLS}: not VARIABLE, NAME, PACKAGE and help: ${tool}")
    continue()
  endif()
  math(EXPR count "${count} + 1")
  if(NOT CMAKE_MATCH_3 IN_LIST listed)
    fixedtext_check_fail("${CMAKE_MATCH_1}, ${CMAKE_MATCH_4}: no line of doc/prerequisites that @${PLACE} holds names ${CMAKE_MATCH_3}")
  endif()
endforeach()
fixedtext_check_report("programs whose package doc/prerequisites does not name"
  "doc/prerequisites names the package of each of the ${count} programs configure found, on the lines of @${PLACE}")
