# Fails unless CMakePresets.json holds the presets of each Linux
# architecture as cmake/scripts/presets.cmake writes them from
# cmake/Architectures.cmake (else its check names each preset missing,
# unlike its row or without a row, and the command that writes them), and
# unless, in a copy with a preset missing, one changed and those of an
# architecture without a row, the script's check names each and writes
# nothing, and the script writes the file back as it writes the tree's.
#
# Run with cmake -P, given SOURCE_DIR and WORK_DIR.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/CheckFailures.cmake")

foreach(input IN ITEMS SOURCE_DIR WORK_DIR)
  if(NOT ${input})
    message(FATAL_ERROR "presets.cmake needs ${input}")
  endif()
endforeach()
set(script "${SOURCE_DIR}/cmake/scripts/presets.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

execute_process(COMMAND "${CMAKE_COMMAND}" -DCHECK=ON -P "${script}"
  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
  message(FATAL_ERROR "${output}")
endif()

# What the script writes from the tree's file, into a copy.
file(READ "${SOURCE_DIR}/CMakePresets.json" tree)
file(WRITE "${WORK_DIR}/written.json" "${tree}")
execute_process(COMMAND "${CMAKE_COMMAND}" "-DPRESETS=${WORK_DIR}/written.json" -P "${script}"
  COMMAND_ERROR_IS_FATAL ANY)
file(READ "${WORK_DIR}/written.json" written)

# armhf's build and package presets, which read alike, gone; s390x's
# configure preset for another architecture; sparc64, which has no row,
# with a configure and a build preset.
set(faulty "${tree}")
function(change from to)
  string(FIND "${faulty}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "CMakePresets.json holds no ${from}, which this test changes")
  endif()
  string(REPLACE "${from}" "${to}" faulty "${faulty}")
  set(faulty "${faulty}" PARENT_SCOPE)
endfunction()
change("    {\"name\": \"armhf\", \"configurePreset\": \"armhf\"},\n" "")
change("{\"FIXEDTEXT_ARCH\": \"s390x\"}" "{\"FIXEDTEXT_ARCH\": \"s390\"}")
set(cross "\"cacheVariables\": {\"FIXEDTEXT_LIBC\": \"musl\"}\n    },\n")
change("${cross}" "${cross}    {\n      \"name\": \"sparc64\",\n      \"inherits\": \"linux-cross\"\n    },\n")
change("\"buildPresets\": [\n"
  "\"buildPresets\": [\n    {\"name\": \"sparc64-fast\", \"configurePreset\": \"sparc64\"},\n")
file(WRITE "${WORK_DIR}/faulty.json" "${faulty}")
execute_process(COMMAND "${CMAKE_COMMAND}" -DCHECK=ON "-DPRESETS=${WORK_DIR}/faulty.json" -P "${script}"
  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX REPLACE "[ \n]+" " " output "${output}")
if(NOT failed)
  fixedtext_check_fail("the check passes a file with faults")
endif()
foreach(expected IN ITEMS "no build preset armhf" "no package preset armhf"
    "the configure preset s390x differs from its row" "the configure preset sparc64 has no row"
    "the build preset sparc64-fast has no row" "cmake -P cmake/scripts/presets.cmake writes")
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    fixedtext_check_fail("the check does not say \"${expected}\"")
  endif()
endforeach()
file(READ "${WORK_DIR}/faulty.json" unchanged)
if(NOT unchanged STREQUAL faulty)
  fixedtext_check_fail("the check writes the file")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" "-DPRESETS=${WORK_DIR}/faulty.json" -P "${script}"
  COMMAND_ERROR_IS_FATAL ANY)
file(READ "${WORK_DIR}/faulty.json" rewritten)
if(NOT rewritten STREQUAL written)
  fixedtext_check_fail("written again, the faulty copy is not as the script writes the tree's file: "
    "compare ${WORK_DIR}/faulty.json and ${WORK_DIR}/written.json")
endif()
fixedtext_check_report("presets.cmake on a copy with faults (it said \"${output}\")"
  "CMakePresets.json follows cmake/Architectures.cmake, and presets.cmake names and mends "
  "a missing preset, a changed one and those without a row")
