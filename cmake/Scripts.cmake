# Running the tree's cmake -P scripts, each given its inputs as variables.
#
# fixedtext_script_command(VAR SCRIPT [DEFINE NAME=VALUE...]) sets VAR to
# the command that runs SCRIPT with each NAME set to its VALUE, a list too,
# for a custom command.
#
# fixedtext_add_check(NAME SCRIPT [DEFINE NAME=VALUE...] [TIMEOUT SECONDS]
# [LABELS LABEL...] [FIXTURES_SETUP FIXTURE...]
# [FIXTURES_REQUIRED FIXTURE...]) registers the test NAME, which runs the
# check SCRIPT so, with those properties.
#
# A SCRIPT named by a relative path is in the current source folder.

include_guard(GLOBAL)

function(fixedtext_script_command variable script)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" DEFINE)
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "fixedtext_script_command: not DEFINE NAME=VALUE: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  cmake_path(ABSOLUTE_PATH script BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT EXISTS "${script}")
    message(FATAL_ERROR "fixedtext: no script ${script}")
  endif()
  set(command "${CMAKE_COMMAND}")
  foreach(definition IN LISTS arg_DEFINE)
    if(NOT definition MATCHES "^[A-Za-z_][A-Za-z0-9_]*=")
      message(FATAL_ERROR "fixedtext_script_command: not NAME=VALUE: ${definition}")
    endif()
    # A list stays one argument, which the generator expression gives back.
    string(REPLACE ";" "$<SEMICOLON>" definition "${definition}")
    list(APPEND command "-D${definition}")
  endforeach()
  list(APPEND command -P "${script}")
  set(${variable} "${command}" PARENT_SCOPE)
endfunction()

function(fixedtext_add_check name script)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" TIMEOUT "DEFINE;LABELS;FIXTURES_SETUP;FIXTURES_REQUIRED")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "fixedtext_add_check(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  fixedtext_script_command(command "${script}" DEFINE ${arg_DEFINE})
  add_test(NAME ${name} COMMAND ${command})
  foreach(property IN ITEMS TIMEOUT LABELS FIXTURES_SETUP FIXTURES_REQUIRED)
    if(DEFINED arg_${property})
      set_tests_properties(${name} PROPERTIES ${property} "${arg_${property}}")
    endif()
  endforeach()
endfunction()
