# How a cmake -P check gathers its failures, so that one run names them all.
#
# fixedtext_check_fail(TEXT...) records a failure, TEXT.
#
# fixedtext_check_report(WHAT [PASSED...]) then stops the check with WHAT
# and every failure under it, where there is any, and otherwise says
# PASSED, if given.
#
# Each text's parts are joined, each list's items spaced.
#
# fixedtext_check_run(VAR SCRIPT [-DNAME=VALUE...]) runs SCRIPT, a case of
# the check in a cmake of its own, with cmake -P, and sets VAR to the one
# line it says (message(STATUS)); where it fails, to "error: " and its
# error on one line, as cmake wraps its messages; else to "unreadable
# output: " and what it wrote.

include_guard(GLOBAL)

function(fixedtext_check_fail)
  set(failure "")
  math(EXPR last "${ARGC} - 1")
  foreach(index RANGE ${last})
    string(APPEND failure "${ARGV${index}}")
  endforeach()
  string(REPLACE ";" " " failure "${failure}")
  # Indented, each line of it: cmake shows such lines as they are, and
  # would run the others together.
  string(REPLACE "\n" "\n    " failure "${failure}")
  set_property(GLOBAL APPEND_STRING PROPERTY fixedtext_check_failures "\n  ${failure}")
endfunction()

function(fixedtext_check_report what)
  get_property(failures GLOBAL PROPERTY fixedtext_check_failures)
  if(NOT "${failures}" STREQUAL "")
    message(FATAL_ERROR "${what}:${failures}")
  elseif(ARGC GREATER 1)
    set(passed "")
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE 1 ${last})
      string(APPEND passed "${ARGV${index}}")
    endforeach()
    string(REPLACE ";" " " passed "${passed}")
    message(STATUS "${passed}")
  endif()
endfunction()

function(fixedtext_check_run variable script)
  # Each definition whole, a list in it too.
  set(definitions "")
  if(ARGC GREATER 2)
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE 2 ${last})
      string(REPLACE ";" "\\;" definition "${ARGV${index}}")
      list(APPEND definitions "${definition}")
    endforeach()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" ${definitions} -P "${script}"
    OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(REGEX REPLACE "[ \n]+" " " error "${error}")
    set(${variable} "error: ${error}" PARENT_SCOPE)
  elseif(output MATCHES "^-- ([^\n]*)\n$")
    set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${variable} "unreadable output: ${output}" PARENT_SCOPE)
  endif()
endfunction()
