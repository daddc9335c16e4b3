# Finding the programs that the build and its tests run, each in one place,
# with the Debian package it comes from and what it is run for. Configure
# records every one, for the check that doc/prerequisites names its package.
#
# fixedtext_find_tool(VAR NAMES NAME... [PATHS FOLDER...] PACKAGE PACKAGE
#   DOC "TOOL, which ..." [WHERE_MISSING])
#   finds the program into the cache variable VAR, whose help is DOC and
#   the package, "TOOL, which ... (Debian: PACKAGE)". The program is named
#   by its first NAME in what configure says. WHERE_MISSING, optional, is
#   what fixedtext_tools_found takes, said of this program alone.
#
# fixedtext_tools_found(VAR TOOL_VAR... WHERE_MISSING) sets VAR to TRUE
#   where every program was found, and otherwise to FALSE, saying which were
#   not and what follows, WHERE_MISSING being one of:
#     LEAVING_OUT "WHAT": "fixedtext: A or B not found (Debian: P, Q);
#       leaving out WHAT", the line the chroots' tests read;
#     WITHOUT "TEXT": the same, but "; TEXT" for what follows;
#     NEEDED_BY "REASON": stops, "fixedtext: REASON, and A is not found
#       (Debian: P)";
#     REQUIRED: stops, "fixedtext: A, which ..., is not found (Debian: P)".
#
# fixedtext_write_tools(FILE) writes, once configure has read every
#   folder, a line for each program recorded, "VAR<tab>TOOL<tab>PACKAGE
#   <tab>DOC", for the check.
#
# The same VAR found again must be the same program for the same purpose:
# one cache variable has one help.

include_guard(GLOBAL)

function(fixedtext_find_tool variable)
  cmake_parse_arguments(PARSE_ARGV 1 arg "REQUIRED" "PACKAGE;DOC;LEAVING_OUT;WITHOUT;NEEDED_BY" "NAMES;PATHS")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_NAMES OR NOT arg_PACKAGE OR NOT arg_DOC)
    message(FATAL_ERROR "fixedtext_find_tool(${variable}): not NAMES NAME... [PATHS FOLDER...] PACKAGE PACKAGE "
      "DOC TEXT: ${ARGN}")
  endif()
  list(GET arg_NAMES 0 tool)
  set(doc "${arg_DOC} (Debian: ${arg_PACKAGE})")
  get_property(recorded GLOBAL PROPERTY fixedtext_tool_${variable})
  set(record "${tool}\t${arg_PACKAGE}\t${doc}")
  if(recorded AND NOT recorded STREQUAL record)
    string(REPLACE "\t" ", " recorded "${recorded}")
    string(REPLACE "\t" ", " record "${record}")
    message(FATAL_ERROR "fixedtext: ${variable} is found twice, as ${recorded} and as ${record}: "
      "find it once, where both read it")
  elseif(NOT recorded)
    set_property(GLOBAL PROPERTY fixedtext_tool_${variable} "${record}")
    set_property(GLOBAL APPEND PROPERTY fixedtext_tools ${variable})
  endif()
  set(paths "")
  if(arg_PATHS)
    set(paths PATHS ${arg_PATHS})
  endif()
  find_program(${variable} NAMES ${arg_NAMES} ${paths} DOC "${doc}")
  set(missing "")
  foreach(keyword IN ITEMS LEAVING_OUT WITHOUT NEEDED_BY)
    if(DEFINED arg_${keyword})
      list(APPEND missing ${keyword} "${arg_${keyword}}")
    endif()
  endforeach()
  if(arg_REQUIRED)
    list(APPEND missing REQUIRED)
  endif()
  if(missing)
    fixedtext_tools_found(found ${variable} ${missing})
  endif()
endfunction()

function(fixedtext_tools_found result)
  cmake_parse_arguments(PARSE_ARGV 1 arg "REQUIRED" "LEAVING_OUT;WITHOUT;NEEDED_BY" "")
  set(missing "")
  set(packages "")
  set(docs "")
  foreach(variable IN LISTS arg_UNPARSED_ARGUMENTS)
    get_property(recorded GLOBAL PROPERTY fixedtext_tool_${variable})
    if(NOT recorded)
      message(FATAL_ERROR "fixedtext_tools_found: ${variable} is no program that fixedtext_find_tool found")
    endif()
    if(NOT ${variable})
      string(REPLACE "\t" ";" recorded "${recorded}")
      list(GET recorded 0 tool)
      list(GET recorded 1 package)
      list(GET recorded 2 doc)
      list(APPEND missing "${tool}")
      list(APPEND packages "${package}")
      list(APPEND docs "${doc}")
    endif()
  endforeach()
  if(NOT missing)
    set(${result} TRUE PARENT_SCOPE)
    return()
  endif()
  set(${result} FALSE PARENT_SCOPE)
  list(REMOVE_DUPLICATES packages)
  list(JOIN packages ", " packages)
  list(LENGTH missing count)
  list(POP_BACK missing last)
  list(JOIN missing ", " tools)
  if(count GREATER 1)
    string(APPEND tools " or ${last}")
  else()
    set(tools "${last}")
  endif()
  if(arg_REQUIRED)
    # The help ends with the package too: "TOOL, which ..., is not found (Debian: P)".
    list(JOIN docs "; " docs)
    string(REGEX REPLACE " \\(Debian: [^)]*\\)$" "" docs "${docs}")
    message(FATAL_ERROR "fixedtext: ${docs}, is not found (Debian: ${packages})")
  elseif(DEFINED arg_NEEDED_BY)
    message(FATAL_ERROR "fixedtext: ${arg_NEEDED_BY}, and ${tools} is not found (Debian: ${packages})")
  elseif(DEFINED arg_LEAVING_OUT)
    message(STATUS "fixedtext: ${tools} not found (Debian: ${packages}); leaving out ${arg_LEAVING_OUT}")
  elseif(DEFINED arg_WITHOUT)
    message(STATUS "fixedtext: ${tools} not found (Debian: ${packages}); ${arg_WITHOUT}")
  else()
    message(FATAL_ERROR "fixedtext_tools_found: LEAVING_OUT, WITHOUT, NEEDED_BY or REQUIRED says what follows")
  endif()
endfunction()

function(fixedtext_write_tools file)
  # A deferred call reads its arguments' variables when it runs: FILE goes
  # in as it is now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _fixedtext_write_tools [[${file}]])")
endfunction()

function(_fixedtext_write_tools file)
  get_property(variables GLOBAL PROPERTY fixedtext_tools)
  set(table "")
  foreach(variable IN LISTS variables)
    get_property(recorded GLOBAL PROPERTY fixedtext_tool_${variable})
    string(APPEND table "${variable}\t${recorded}\n")
  endforeach()
  file(CONFIGURE OUTPUT "${file}" CONTENT "${table}" @ONLY)
endfunction()
