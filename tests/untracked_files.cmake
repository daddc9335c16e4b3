# Fails, naming them, for the files of the tree's own folders that git
# neither tracks nor ignores: a check whose script is not added would pass
# here, and be missing from the source tarball, which takes the tracked
# files (cmake/SourceFiles.cmake).
#
# Outside a git checkout, as in an unpacked source tarball, whose MANIFEST
# names its files, there is nothing to check.
#
# Run with cmake -P, given SOURCE_DIR and GIT (empty outside a checkout).

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/CheckFailures.cmake")

if(NOT EXISTS "${SOURCE_DIR}/.git")
  message(STATUS "${SOURCE_DIR} is no git checkout: its files are those its MANIFEST names")
  return()
endif()

set(folders .ci bench cmake doc packaging tests)
execute_process(COMMAND "${GIT}" -c core.quotePath=false ls-files --others --exclude-standard -- ${folders}
  WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE untracked COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" untracked "${untracked}")
foreach(file IN LISTS untracked)
  if(file)
    fixedtext_check_fail("${file} is not tracked: git add it, or remove it")
  endif()
endforeach()
list(JOIN folders ", " folders)
fixedtext_check_report("files that git does not track" "every file of ${folders} is tracked")
