# Installs the Windows installer under Wine, in a prefix of its own, as a
# user would, and removes it again. Fails unless msiexec /i /qn puts the
# files in Program Files\fixedtext, registers the uninstall entry under the
# package's product code and adds the folder at the end of the system PATH;
# unless, once Wine is restarted, cmd /c fixedtext in a folder that holds no
# copy of the program writes the text, CR LF and all (cmd exits 0 for a
# command it cannot find too); and unless msiexec /x /qn removes the files,
# the entry and the PATH element (Wine leaves the ";" before it). Prints
# each step: the transcript.
#
# Run with cmake -P, given MSI, WINE, WINESERVER, MSIINFO and WORK_DIR, a
# folder of its own.

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/CheckFailures.cmake")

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
set(folder "${WORK_DIR}/prefix/drive_c/Program Files/fixedtext")
set(files fixedtext.exe fixedtext.txt LICENSE.txt)

function(wine)
  list(JOIN ARGN " " command)
  execute_process(COMMAND "${WINE}" ${ARGN} WORKING_DIRECTORY "${WORK_DIR}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\r" "" out "${out}")
  message(STATUS "wine ${command}: exit ${status}")
  set(status "${status}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()
function(system_path var)
  wine(reg query "HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Environment" /v PATH)
  if(NOT out MATCHES "PATH +REG_[A-Z_]+ +([^\n]*)")
    message(FATAL_ERROR "no system PATH in the registry:\n${out}")
  endif()
  message(STATUS "  PATH ${CMAKE_MATCH_1}")
  set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
function(uninstall_entry)
  wine(reg query "${entry}" /v DisplayName)
  string(STRIP "${out}" out)
  message(STATUS "  ${out}")
  set(status "${status}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

wine(wineboot --init)
system_path(before)

wine(msiexec /i "${name}" /qn)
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
system_path(installed)
if(NOT installed STREQUAL "${before};C:\\Program Files\\fixedtext\\")
  fixedtext_check_fail("installed, the system PATH is ${installed}, not the one before with the folder at its end")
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

wine(msiexec /x "${name}" /qn)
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
# The package appends "[~];[INSTALLDIR]", whose part alone Windows takes off
# again (the Environment table's "[~]"). Wine takes off the element and the
# ";" after it, and an appended one has none: it leaves the ";" before it.
system_path(removed)
if(NOT removed STREQUAL before AND NOT removed STREQUAL "${before};")
  fixedtext_check_fail("removed, the system PATH is ${removed}, not the one before")
endif()
execute_process(COMMAND "${WINESERVER}" -k)

fixedtext_check_report("${name} under Wine" "${name}: installed under Wine, on PATH, writes the text, removed")
