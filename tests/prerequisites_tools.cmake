# Fails unless the Debian package of every program that configure found
# (cmake/Tools.cmake records each) is on a line of doc/prerequisites, which
# CI installs: a tool that a build or a test runs and no line names is
# missing from every machine set up by that list, and whatever needs it is
# left out there without a word from any test.
#
# Run with cmake -P, given TOOLS, the table configure wrote (a line for each
# program: its variable, name, package and help, tab separated), and
# PREREQUISITES, doc/prerequisites.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/CheckFailures.cmake")

# A package of another architecture, NAME:ARCH, is NAME's too.
file(STRINGS "${PREREQUISITES}" lines REGEX "^[^#]")
set(listed "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([a-z0-9-]+):(.*)$")
    fixedtext_check_fail("doc/prerequisites: a line without its purpose: ${line}")
    continue()
  endif()
  string(REGEX MATCHALL "[^ \t]+" packages "${CMAKE_MATCH_2}")
  list(TRANSFORM packages REPLACE ":.*" "")
  list(APPEND listed ${packages})
endforeach()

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
    fixedtext_check_fail("${CMAKE_MATCH_1}, ${CMAKE_MATCH_4}: no line of doc/prerequisites names ${CMAKE_MATCH_3}")
  endif()
endforeach()
fixedtext_check_report("programs whose package doc/prerequisites does not name"
  "doc/prerequisites names the package of each of the ${count} programs configure found")
