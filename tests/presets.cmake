# Fails unless cmake/presets/architectures.json is, byte for byte, what
# cmake/scripts/presets.cmake writes from cmake/Architectures.cmake (its
# check then names the command that writes it again), unless
# CMakePresets.json includes it, and unless cmake --list-presets=workflow,
# by which .ci/run finds what to run, lists every workflow preset of
# CMakePresets.json and the files it includes. The presets are checked in
# copies, each in a folder of its own, so that CMakeUserPresets.json has
# no say, and so are these faults and changes:
#   - CMakePresets.json laid out again by string(JSON), with a preset
#     written by hand that inherits armhf's: passes, and the script leaves
#     the file as it is;
#   - a preset of architectures.json changed by hand: fails, the check
#     writing nothing, and the script writes the tree's file again;
#   - CMakePresets.json including the bases alone: fails.
#
# Run with cmake -P, given SOURCE_DIR and WORK_DIR.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/CheckFailures.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/PresetFiles.cmake")

foreach(input IN ITEMS SOURCE_DIR WORK_DIR)
  if(NOT ${input})
    message(FATAL_ERROR "presets.cmake needs ${input}")
  endif()
endforeach()
set(generated cmake/presets/architectures.json)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# A copy of the tree's presets and of what writes them, with doc/prerequisites,
# which it reads, in WORK_DIR/NAME.
function(copy name)
  file(MAKE_DIRECTORY "${WORK_DIR}/${name}")
  file(COPY "${SOURCE_DIR}/CMakePresets.json" "${SOURCE_DIR}/cmake" DESTINATION "${WORK_DIR}/${name}")
  file(COPY "${SOURCE_DIR}/doc/prerequisites" DESTINATION "${WORK_DIR}/${name}/doc")
endfunction()

# The faults of the presets in WORK_DIR/NAME, in VAR, a line each.
function(faults var name)
  set(tree "${WORK_DIR}/${name}")
  set(found "")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DCHECK=ON -P "${tree}/cmake/scripts/presets.cmake"
    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(failed)
    string(REGEX REPLACE "[ \n]+" " " output "${output}")
    string(REGEX REPLACE "^ *CMake Error at [^ ]+ \\(message\\): " "" output "${output}")
    string(STRIP "${output}" output)
    list(APPEND found "${output}")
  endif()
  fixedtext_preset_files(files "${tree}/CMakePresets.json")
  if(NOT "${tree}/${generated}" IN_LIST files)
    list(APPEND found "CMakePresets.json does not include ${generated}")
  endif()
  fixedtext_presets(workflows workflow "${tree}/CMakePresets.json")
  execute_process(COMMAND "${CMAKE_COMMAND}" --list-presets=workflow WORKING_DIRECTORY "${tree}"
    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(failed)
    string(REGEX REPLACE "[ \n]+" " " output "${output}")
    list(APPEND found "cmake --list-presets=workflow fails: ${output}")
  else()
    foreach(workflow IN LISTS workflows)
      if(NOT output MATCHES "\n  \"${workflow}\"\n")
        list(APPEND found "cmake --list-presets=workflow does not list ${workflow}")
      endif()
    endforeach()
  endif()
  set(${var} "${found}" PARENT_SCOPE)
endfunction()

# Fails unless the faults of the copy NAME are those that name EXPECTED.
function(expect name)
  faults(found ${name})
  list(JOIN found "\n" said)
  foreach(expected IN LISTS ARGN)
    string(FIND "${said}" "${expected}" at)
    if(at EQUAL -1)
      fixedtext_check_fail("${name}: no fault names \"${expected}\"; its faults: ${said}")
    endif()
  endforeach()
  if(found AND NOT ARGN)
    fixedtext_check_fail("${name}: ${said}")
  endif()
endfunction()

copy(tree)
faults(found tree)
foreach(fault IN LISTS found)
  fixedtext_check_fail("${fault}")
endforeach()
fixedtext_check_report("the presets")
file(READ "${SOURCE_DIR}/${generated}" tree)

copy(relaid)
set(file "${WORK_DIR}/relaid/CMakePresets.json")
file(READ "${file}" text)
set(configure [[{"name": "armhf-handwritten", "inherits": "armhf", "cacheVariables": {"CMAKE_BUILD_TYPE": "Debug"}}]])
set(build [[{"name": "armhf-handwritten", "configurePreset": "armhf-handwritten"}]])
set(test [[{"name": "armhf-handwritten", "inherits": "base", "configurePreset": "armhf-handwritten"}]])
set(workflow [[{"name": "armhf-handwritten", "steps": [{"type": "configure", "name": "armhf-handwritten"},
  {"type": "build", "name": "armhf-handwritten"}, {"type": "test", "name": "armhf-handwritten"}]}]])
foreach(kind IN ITEMS configure build test workflow)
  string(JSON count LENGTH "${text}" ${kind}Presets)
  string(JSON text SET "${text}" ${kind}Presets ${count} "${${kind}}")
endforeach()
file(WRITE "${file}" "${text}\n")
expect(relaid)
execute_process(COMMAND "${CMAKE_COMMAND}" -P "${WORK_DIR}/relaid/cmake/scripts/presets.cmake"
  COMMAND_ERROR_IS_FATAL ANY)
file(READ "${file}" written)
if(NOT written STREQUAL "${text}\n")
  fixedtext_check_fail("relaid: the script writes CMakePresets.json")
endif()

copy(edited)
set(file "${WORK_DIR}/edited/${generated}")
string(JSON text SET "${tree}" configurePresets 0 displayName [["changed by hand"]])
file(WRITE "${file}" "${text}\n")
expect(edited "${generated} is not what cmake/Architectures.cmake makes of it"
  "Write it again with cmake -P cmake/scripts/presets.cmake")
file(READ "${file}" written)
if(NOT written STREQUAL "${text}\n")
  fixedtext_check_fail("edited: the check writes ${generated}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -P "${WORK_DIR}/edited/cmake/scripts/presets.cmake"
  COMMAND_ERROR_IS_FATAL ANY)
file(READ "${file}" written)
if(NOT written STREQUAL tree)
  fixedtext_check_fail("edited: written again, ${generated} is not the tree's")
endif()

copy(unincluded)
set(file "${WORK_DIR}/unincluded/CMakePresets.json")
file(READ "${file}" text)
string(JSON text SET "${text}" include [=[["cmake/presets/bases.json"]]=])
file(WRITE "${file}" "${text}\n")
expect(unincluded "CMakePresets.json does not include ${generated}")

fixedtext_check_report("the presets' checks on copies with faults, in ${WORK_DIR}"
  "${generated} is as cmake/Architectures.cmake makes it, CMakePresets.json includes it, "
  "and cmake lists every workflow preset. A copy laid out again with a preset that inherits "
  "armhf's passes, one edited by hand or not included fails")
