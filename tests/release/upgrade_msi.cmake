# The Windows installer of one version, then the next's over it, under
# Wine in a prefix of its own, as a user upgrades: installs FIRST, then
# SECOND, removes it with the README's command for whatever version is
# installed, installs SECOND again and removes it again. Fails unless each
# msiexec exits 0; after each install the system PATH is the one before
# with the folder at its start, a new console's fixedtext writes the text,
# and there is one uninstall entry of fixedtext, under the installed
# package's product code, of its version; after the upgrade the folder
# holds SECOND's files, those of ZIP; after each removal PATH is the one
# before, and neither the entry nor the files are left. PATH never holds
# an empty element, at which cmd stops looking. Prints each step and PATH:
# the transcript.
#
# Run with cmake -P, given FIRST and SECOND (the two versions' MSIs),
# SECOND_VERSION, ZIP (the second's ZIP), README, WINE, WINESERVER,
# MSIINFO and WORK_DIR, a folder of its own.

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/CheckFailures.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/WineRuns.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/empty")
set(ENV{WINEPREFIX} "${WORK_DIR}/prefix")
set(ENV{WINEDEBUG} -all)
# No offer to install Mono or Gecko: nothing here needs them.
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
set(folder "${WORK_DIR}/prefix/drive_c/Program Files/fixedtext")
set(uninstall "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall")

# msiexec takes a Unix path's / for an option's: each package by its name.
foreach(msi IN ITEMS FIRST SECOND)
  get_filename_component(${msi}_name "${${msi}}" NAME)
  file(COPY_FILE "${${msi}}" "${WORK_DIR}/${${msi}_name}")
  execute_process(COMMAND "${MSIINFO}" export "${${msi}}" Property OUTPUT_VARIABLE properties
    COMMAND_ERROR_IS_FATAL ANY)
  if(NOT properties MATCHES "\nProductCode\t({[-0-9A-F]+})")
    message(FATAL_ERROR "${${msi}_name} has no ProductCode:\n${properties}")
  endif()
  set(${msi}_code "${CMAKE_MATCH_1}")
  message(STATUS "${${msi}_name}: product code ${${msi}_code}")
endforeach()

# The README's command that removes whatever version is installed, typed
# at a console.
file(STRINGS "${README}" remove REGEX "^for /f .* msiexec /x ")
list(LENGTH remove count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${README} gives ${count} lines that remove the installed version with msiexec /x, not one")
endif()
file(WRITE "${WORK_DIR}/remove" "${remove}\r\nexit\r\n")

# The second's files, as its ZIP holds them.
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${WORK_DIR}/zip")
file(GLOB zip_files "${WORK_DIR}/zip/*/*")

# The text as tests/expected_output holds it, each line break CR LF.
file(READ "${CMAKE_CURRENT_LIST_DIR}/../expected_output" text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${WORK_DIR}/expected" "${text}")

# system_path(VAR STEP): the system PATH, printed and checked for an empty element.
function(system_path var step)
  fixedtext_system_path(path)
  if(path MATCHES "^;|;;|;$")
    fixedtext_check_fail("${step}, the system PATH has an empty element: ${path}")
  endif()
  set(${var} "${path}" PARENT_SCOPE)
endfunction()
# entries(VAR): the uninstall entries named fixedtext, as "CODE VERSION".
function(entries var)
  execute_process(COMMAND "${WINE}" reg query "${uninstall}" /s OUTPUT_VARIABLE out ERROR_QUIET)
  string(REPLACE "\r" "" out "${out}")
  # Its values' ";" kept out of the list of keys.
  string(REPLACE ";" "," out "${out}")
  string(REGEX MATCHALL "\n[^\n]*\\\\Uninstall\\\\[^\n]*(\n    [^\n]*)*" keys "${out}")
  set(found "")
  foreach(key IN LISTS keys)
    if(key MATCHES "\n    DisplayName +REG_SZ +fixedtext(\n|$)")
      string(REGEX MATCH "\\\\Uninstall\\\\([^\n]+)\n" code "${key}")
      set(code "${CMAKE_MATCH_1}")
      set(version "")
      if(key MATCHES "\n    DisplayVersion +REG_SZ +([^\n]*)")
        set(version "${CMAKE_MATCH_1}")
      endif()
      list(APPEND found "${code} ${version}")
    endif()
  endforeach()
  message(STATUS "  uninstall entries of fixedtext: ${found}")
  set(${var} "${found}" PARENT_SCOPE)
endfunction()
# installed(STEP CODE VERSION): what an install leaves.
function(installed step code version)
  system_path(path "${step}")
  if(NOT path STREQUAL "C:\\Program Files\\fixedtext\\;${before}")
    fixedtext_check_fail("${step}, the system PATH is ${path}, not the one before with the folder at its start")
  endif()
  entries(found)
  if(NOT found STREQUAL "${code} ${version}")
    fixedtext_check_fail("${step}, the uninstall entries of fixedtext are '${found}', not one of ${code}, ${version}")
  endif()
  # A new session, which reads the system PATH afresh.
  execute_process(COMMAND "${WINESERVER}" -k)
  execute_process(COMMAND "${WINE}" cmd /c fixedtext WORKING_DIRECTORY "${WORK_DIR}/empty"
    RESULT_VARIABLE status OUTPUT_FILE "${WORK_DIR}/out")
  file(SIZE "${WORK_DIR}/out" size)
  message(STATUS "wine cmd /c fixedtext: exit ${status}, ${size} bytes")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/expected" "${WORK_DIR}/out"
    RESULT_VARIABLE differs)
  if(NOT status EQUAL 0 OR differs)
    file(READ "${WORK_DIR}/out" out HEX)
    fixedtext_check_fail("${step}, cmd /c fixedtext exited ${status} and wrote not the text but the bytes ${out}")
  endif()
endfunction()
# removed(STEP): what a removal leaves.
function(removed step)
  system_path(path "${step}")
  if(NOT path STREQUAL before)
    fixedtext_check_fail("${step}, the system PATH is ${path}, not the one before, ${before}")
  endif()
  entries(found)
  if(found)
    fixedtext_check_fail("${step}, the uninstall entries '${found}' are left")
  endif()
  if(EXISTS "${folder}/fixedtext.exe")
    fixedtext_check_fail("${step}, C:\\Program Files\\fixedtext still holds fixedtext.exe")
  endif()
endfunction()
function(msiexec step)
  fixedtext_wine(msiexec ${ARGN} /qn)
  if(NOT status EQUAL 0)
    fixedtext_check_fail("${step}: msiexec ${ARGN} /qn exited ${status}")
  endif()
endfunction()
function(remove step)
  execute_process(COMMAND "${WINE}" cmd INPUT_FILE "${WORK_DIR}/remove" WORKING_DIRECTORY "${WORK_DIR}"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  message(STATUS "wine cmd < the README's command (${remove}): exit ${status}")
  if(NOT status EQUAL 0)
    fixedtext_check_fail("${step}: cmd with the README's command exited ${status}")
  endif()
endfunction()

fixedtext_wine(wineboot --init)
system_path(before "before the first install")

msiexec("the first installed" /i "${FIRST_name}")
# Its version is the one its product code was made for: the entry says which.
execute_process(COMMAND "${MSIINFO}" export "${FIRST}" Property OUTPUT_VARIABLE properties)
string(REGEX MATCH "\nProductVersion\t([^\r\n]*)" ignored "${properties}")
installed("the first installed" "${FIRST_code}" "${CMAKE_MATCH_1}")

if(FIRST_code STREQUAL SECOND_code)
  fixedtext_check_fail("the two versions' installers have the one product code ${FIRST_code}")
endif()
msiexec("the second installed over the first" /i "${SECOND_name}")
installed("the second installed over the first" "${SECOND_code}" "${SECOND_VERSION}")
foreach(file IN LISTS zip_files)
  get_filename_component(name "${file}" NAME)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${file}" "${folder}/${name}" RESULT_VARIABLE differs)
  if(differs)
    fixedtext_check_fail("upgraded, C:\\Program Files\\fixedtext\\${name} is not the second version's")
  endif()
endforeach()

remove("the second removed with the README's command")
removed("the second removed with the README's command")
msiexec("the second installed again" /i "${SECOND_name}")
installed("the second installed again" "${SECOND_code}" "${SECOND_VERSION}")
remove("the second removed again")
removed("the second removed again")
execute_process(COMMAND "${WINESERVER}" -k)

fixedtext_check_report("${FIRST_name}, then ${SECOND_name} under Wine"
  "${SECOND_name} replaces ${FIRST_name} under Wine, runs from PATH, and is removed with the README's command: "
  "PATH has no empty element, and is as it was")
