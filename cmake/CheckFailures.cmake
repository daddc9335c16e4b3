# How a cmake -P check gathers its failures, so that one run names them all.
#
# fixedtext_check_fail(TEXT...) records a failure, TEXT.
#
# fixedtext_check_report(WHAT [PASSED...]) then stops the check with WHAT
# and every failure under it, where there is any, and otherwise says
# PASSED, if given.
#
# Each text's parts are joined, each list's items spaced.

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
