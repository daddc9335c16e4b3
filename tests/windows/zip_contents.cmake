# Makes the Windows ZIP and fails unless it holds, in one folder named after
# the file, exactly the program, the licence and the manual as readable text
# with CR LF line breaks that speaks of Windows alone.
#
# Run with cmake -P, given CPACK, CONFIG (the build's CPackConfig.cmake,
# whose summary is project()'s description, the man page's name line) and
# OUT, a folder of its own.

include("${CONFIG}")
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${CPACK}" -G ZIP --config "${CONFIG}" -B "${OUT}"
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB zip "${OUT}/*.zip")
list(LENGTH zip count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} ZIP files in ${OUT}, not one")
endif()

get_filename_component(top "${zip}" NAME_WLE)
file(ARCHIVE_EXTRACT INPUT "${zip}" DESTINATION "${OUT}/unpacked")
file(GLOB_RECURSE files RELATIVE "${OUT}/unpacked" "${OUT}/unpacked/*")
list(SORT files)
set(expected "${top}/LICENSE.txt" "${top}/fixedtext.exe" "${top}/fixedtext.txt")
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "${zip} holds\n  ${files}\nnot\n  ${expected}")
endif()

# Text, not roff: no requests left, and the page's name line as man shows it.
file(READ "${OUT}/unpacked/${top}/fixedtext.txt" manual)
string(FIND "${manual}" "fixedtext - ${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" name_line)
if(name_line LESS 0 OR NOT CPACK_PACKAGE_DESCRIPTION_SUMMARY OR manual MATCHES "(^|\n)\\.[A-Z][A-Z]")
  message(FATAL_ERROR "${top}/fixedtext.txt is not the manual rendered as text")
endif()
# Read as bytes, one "xx " for each: file(READ) drops carriage returns.
file(READ "${OUT}/unpacked/${top}/fixedtext.txt" bytes HEX)
string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
string(REGEX MATCHALL "0a " line_feeds "${bytes}")
string(REGEX MATCHALL "0d 0a " line_breaks "${bytes}")
list(LENGTH line_feeds line_feeds)
list(LENGTH line_breaks line_breaks)
if(line_breaks EQUAL 0 OR NOT line_breaks EQUAL line_feeds)
  message(FATAL_ERROR "${top}/fixedtext.txt: ${line_breaks} of its ${line_feeds} line feeds follow a carriage return")
endif()
if(manual MATCHES "SIGPIPE|/dev/full")
  message(FATAL_ERROR "${top}/fixedtext.txt speaks of ${CMAKE_MATCH_0}, which Windows does not have")
endif()
message(STATUS "${zip}: ${files}")
