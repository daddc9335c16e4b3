# Reads the Windows installer's Environment row, and fails unless Windows
# Installer, as its Environment table is documented, puts the folder on the
# system PATH at install and takes it off at removal: one row for PATH, of
# the component that holds fixedtext.exe, its name marked "*" (the system's
# variable, not the user's), "=" (set even though PATH exists; "+" would
# leave it alone) and "-" (removed with the component), without "!" (removed
# at install) or "+"; its value the one element [INSTALLDIR] before or after
# "[~]", the PATH there was (without "[~]" the value is the whole of PATH,
# and its removal takes all of PATH away). Wine cannot show these: it takes
# an element off PATH whatever the flags say.
#
# Then installs it under Wine, in a prefix of its own, as a user would, and
# removes it again. Fails unless msiexec /i /qn puts the files in Program
# Files\fixedtext, registers the uninstall entry under the package's
# product code and puts the folder at the start of the system PATH;
# unless, once Wine is restarted, cmd /c fixedtext in a folder that holds no
# copy of the program writes the text, CR LF and all (cmd exits 0 for a
# command it cannot find too); and unless msiexec /x /qn removes the files,
# the entry and the PATH element, leaving PATH as it was. Prints
# each step: the transcript.
#
# Run with cmake -P, given MSI, WINE, WINESERVER, MSIINFO and WORK_DIR, a
# folder of its own.

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/CheckFailures.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/WineRuns.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/empty")
set(ENV{WINEPREFIX} "${WORK_DIR}/prefix")
set(ENV{WINEDEBUG} -all)
# No offer to install Mono or Gecko: nothing here needs them.
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")

# msiexec takes a Unix path's / for an option's: the package by its name.
get_filename_component(name "${MSI}" NAME)
file(COPY_FILE "${MSI}" "${WORK_DIR}/${name}")
execute_process(COMMAND "${MSIINFO}" export "${MSI}" Property OUTPUT_VARIABLE properties COMMAND_ERROR_IS_FATAL ANY)
if(NOT properties MATCHES "\nProductCode\t({[-0-9A-F]+})")
  message(FATAL_ERROR "${name} has no ProductCode:\n${properties}")
endif()
set(entry "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${CMAKE_MATCH_1}")

# The Environment row, by the documented meaning of its name's marks and of
# "[~]" in its value.
execute_process(COMMAND "${MSIINFO}" export "${MSI}" File OUTPUT_VARIABLE file_table COMMAND_ERROR_IS_FATAL ANY)
if(NOT file_table MATCHES "\nfixedtext\\.exe\t([^\t\n]+)\t")
  message(FATAL_ERROR "${name} has no fixedtext.exe in its File table:\n${file_table}")
endif()
set(program_component "${CMAKE_MATCH_1}")
execute_process(COMMAND "${MSIINFO}" export "${MSI}" Environment
  OUTPUT_VARIABLE environment RESULT_VARIABLE status ERROR_QUIET)
string(REPLACE "\r" "" environment "${environment}")
# A ";" of the value kept out of the lists of rows.
string(ASCII 1 semicolon)
string(REPLACE ";" "${semicolon}" environment "${environment}")
string(REGEX MATCHALL "\n[^\t\n]+\t[=+!*-]*[Pp][Aa][Tt][Hh]\t[^\t\n]*\t[^\t\n]*" rows "${environment}")
list(LENGTH rows count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  fixedtext_check_fail("${name} has ${count} rows for PATH in its Environment table, not one:\n${environment}")
else()
  string(REGEX MATCH "\n[^\t]+\t([=+!*-]*)[^\t]*\t([^\t]*)\t(.*)" row "${rows}")
  set(marks "${CMAKE_MATCH_1}")
  string(REPLACE "${semicolon}" ";" value "${CMAKE_MATCH_2}")
  set(component "${CMAKE_MATCH_3}")
  message(STATUS "Environment row of PATH: marks ${marks}, value ${value}, component ${component}")
  # mark | what its absence does, or its presence
  foreach(mark IN ITEMS "*|is missing: the folder goes on the user's PATH, not the system's"
                        "=|is missing: PATH, which exists, is not set"
                        "-|is missing: removal leaves the folder on PATH")
    string(REPLACE "|" ";" mark "${mark}")
    list(GET mark 0 sign)
    list(GET mark 1 what)
    string(FIND "${marks}" "${sign}" at)
    if(at LESS 0)
      fixedtext_check_fail("the PATH row's ${sign} ${what}")
    endif()
  endforeach()
  foreach(mark IN ITEMS "!|removes PATH at install" "+|leaves PATH, which exists, as it is")
    string(REPLACE "|" ";" mark "${mark}")
    list(GET mark 0 sign)
    list(GET mark 1 what)
    string(FIND "${marks}" "${sign}" at)
    if(at GREATER_EQUAL 0)
      fixedtext_check_fail("the PATH row's ${sign} ${what}")
    endif()
  endforeach()
  if(NOT value STREQUAL "[INSTALLDIR];[~]" AND NOT value STREQUAL "[~];[INSTALLDIR]")
    fixedtext_check_fail("the PATH row's value is ${value}, not [INSTALLDIR] alone before or after "
      "\"[~]\", the PATH there was")
  endif()
  if(NOT component STREQUAL program_component)
    fixedtext_check_fail("the PATH row is of the component ${component}, not ${program_component}, "
      "which holds fixedtext.exe")
  endif()
endif()
set(folder "${WORK_DIR}/prefix/drive_c/Program Files/fixedtext")
set(files fixedtext.exe fixedtext.txt LICENSE.txt)

function(uninstall_entry)
  fixedtext_wine(reg query "${entry}" /v DisplayName)
  string(STRIP "${out}" out)
  message(STATUS "  ${out}")
  set(status "${status}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

fixedtext_wine(wineboot --init)
fixedtext_system_path(before)

fixedtext_wine(msiexec /i "${name}" /qn)
if(NOT status EQUAL 0)
  fixedtext_check_fail("msiexec /i ${name} /qn exited ${status}")
endif()
foreach(file IN LISTS files)
  if(NOT EXISTS "${folder}/${file}")
    fixedtext_check_fail("installed, C:\\Program Files\\fixedtext holds no ${file}")
  endif()
endforeach()
uninstall_entry()
if(NOT status EQUAL 0 OR NOT out MATCHES "DisplayName +REG_SZ +fixedtext$")
  fixedtext_check_fail("installed, ${entry} names no fixedtext")
endif()
fixedtext_system_path(installed)
if(NOT installed STREQUAL "C:\\Program Files\\fixedtext\\;${before}")
  fixedtext_check_fail("installed, the system PATH is ${installed}, not the one before with the folder at its start")
endif()

# A new session, which reads the system PATH afresh.
execute_process(COMMAND "${WINESERVER}" -k)
execute_process(COMMAND "${WINE}" cmd /c fixedtext WORKING_DIRECTORY "${WORK_DIR}/empty"
  RESULT_VARIABLE status OUTPUT_FILE "${WORK_DIR}/out")
# The text as tests/expected_output holds it, each line break CR LF.
file(READ "${CMAKE_CURRENT_LIST_DIR}/../expected_output" text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${WORK_DIR}/expected" "${text}")
file(SIZE "${WORK_DIR}/out" size)
message(STATUS "wine cmd /c fixedtext: exit ${status}, ${size} bytes")
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/expected" "${WORK_DIR}/out"
  RESULT_VARIABLE differs)
if(NOT status EQUAL 0 OR differs)
  file(READ "${WORK_DIR}/out" out HEX)
  fixedtext_check_fail("cmd /c fixedtext exited ${status} and wrote not the text but the bytes ${out}")
endif()

fixedtext_wine(msiexec /x "${name}" /qn)
if(NOT status EQUAL 0)
  fixedtext_check_fail("msiexec /x ${name} /qn exited ${status}")
endif()
foreach(file IN LISTS files)
  if(EXISTS "${folder}/${file}")
    fixedtext_check_fail("removed, C:\\Program Files\\fixedtext still holds ${file}")
  endif()
endforeach()
uninstall_entry()
if(status EQUAL 0)
  fixedtext_check_fail("removed, ${entry} is still there")
endif()
fixedtext_system_path(removed)
if(NOT removed STREQUAL before)
  fixedtext_check_fail("removed, the system PATH is ${removed}, not the one before")
endif()
execute_process(COMMAND "${WINESERVER}" -k)

fixedtext_check_report("${name} under Wine" "${name}: installed under Wine, on PATH, writes the text, removed")
