# Fails unless the workflow run in the chroot had the very tests of the
# same preset on this machine, by name, and every one of them passed: none
# missing, none more, none skipped or not run. With ALLOW_MISSING, in a
# chroot that holds fewer tools than this machine, a test of this
# machine's may be missing, provided configure said in the log what it
# leaves out for want of a tool; those lines and the tests are shown.
#
# Run with cmake -P, given EXPECTED and LISTED, the tests of this machine's
# build and of the chroot's as `ctest --show-only=json-v1` gives them, LOG,
# the workflow's output, in which CTest says how each test ended, and
# ALLOW_MISSING (ON or OFF).

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/CheckFailures.cmake")

function(test_names var json_file)
  file(READ "${json_file}" json)
  string(JSON count LENGTH "${json}" tests)
  set(names "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON name GET "${json}" tests ${i} name)
      list(APPEND names "${name}")
    endforeach()
  endif()
  list(SORT names)
  set(${var} "${names}" PARENT_SCOPE)
endfunction()

test_names(expected "${EXPECTED}")
test_names(listed "${LISTED}")
if(NOT expected)
  message(FATAL_ERROR "this machine's build lists no test in ${EXPECTED}")
endif()
set(missing "${expected}")
list(REMOVE_ITEM missing ${listed})
set(extra "${listed}")
list(REMOVE_ITEM extra ${expected})
# Configure's words for what it leaves out: "fixedtext: X not found
# (Debian: P); leaving out ...", and the like.
# (Their ; would split a list: read as commas.)
file(READ "${LOG}" log)
string(REPLACE ";" "," log "${log}")
string(REGEX MATCHALL "\n-- fixedtext: [^\n]*(not found|leav|left out)[^\n]*" left_out "${log}")
list(TRANSFORM left_out STRIP)
list(REMOVE_DUPLICATES left_out)
list(JOIN left_out "\n" left_out)
if(left_out)
  message(STATUS "configure in the chroot:\n${left_out}")
endif()
if(missing)
  list(JOIN missing "\n  " missing)
  if(NOT ALLOW_MISSING)
    fixedtext_check_fail("tests of this machine's build that the chroot's lacks:\n  ${missing}")
  elseif(NOT left_out)
    fixedtext_check_fail("tests of this machine's build that the chroot's lacks, and configure named "
      "nothing it left out:\n  ${missing}")
  else()
    message(STATUS "tests of this machine's build left out in the chroot:\n  ${missing}")
  endif()
endif()
if(extra)
  list(JOIN extra "\n  " extra)
  fixedtext_check_fail("tests of the chroot's build that this machine's lacks:\n  ${extra}")
endif()

# CTest ends each test with a line such as
#   12/98 Test #12: NAME .........   Passed    0.02 sec
# and a test skipped, not run or failed with another word than Passed.
file(STRINGS "${LOG}" ended REGEX "^ *[0-9]+/[0-9]+ Test +#[0-9]+: ")
set(passed "")
set(other "")
foreach(line IN LISTS ended)
  if(line MATCHES "^ *[0-9]+/[0-9]+ Test +#[0-9]+: ([^ ]+) \\.* *Passed +[0-9.]+ sec$")
    list(APPEND passed "${CMAKE_MATCH_1}")
  else()
    string(REGEX REPLACE "^ *[0-9]+/[0-9]+ Test +#[0-9]+: " "" line "${line}")
    string(REGEX REPLACE " \\.+ *" ": " line "${line}")
    list(APPEND other "${line}")
  endif()
endforeach()
if(other)
  list(JOIN other "\n  " other)
  fixedtext_check_fail("tests in the chroot that did not pass:\n  ${other}")
endif()
set(unreported "${listed}")
if(passed)
  list(REMOVE_ITEM unreported ${passed})
endif()
if(unreported)
  list(JOIN unreported "\n  " unreported)
  fixedtext_check_fail("tests in the chroot that CTest did not report passed:\n  ${unreported}")
endif()

list(LENGTH passed count)
if(ALLOW_MISSING)
  fixedtext_check_report("the workflow in the chroot" "all ${count} tests of the chroot's build passed, none skipped")
else()
  fixedtext_check_report("the workflow in the chroot"
    "all ${count} tests of this machine's build passed in the chroot, by the same names, none skipped")
endif()
