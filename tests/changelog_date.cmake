# Checks the date that cmake/Changelog.cmake reads from a changelog, the
# default SOURCE_DATE_EPOCH of every package: for a table of dates in small
# changelogs written here, and for this tree's changelog, against
# dpkg-parsechangelog where it is found.
#
# Run with cmake -P, given MODULE (cmake/Changelog.cmake), CHANGELOG
# (this tree's), WORK_DIR, a folder of its own, and DPKG_PARSECHANGELOG,
# empty where it is not found. Given READ instead, it prints that file's
# date and epoch, so that a changelog the module rejects ends only that run.

cmake_minimum_required(VERSION 3.25)
if(DEFINED READ)
  include("${MODULE}")
  fixedtext_changelog_date("${READ}" date epoch)
  message(STATUS "${date} ${epoch}")
  return()
endif()

# Each case: a name, the trailer's date, and the day and the epoch it gives.
set(cases
  "leap_day|Thu, 29 Feb 2024 12:00:00 +0000|2024-02-29 1709208000"
  "after_leap_day|Fri, 01 Mar 2024 08:00:00 +0100|2024-03-01 1709276400"
  "leap_century|Tue, 29 Feb 2000 00:00:00 +0000|2000-02-29 951782400"
  "common_century|Mon, 01 Mar 2100 00:00:00 +0000|2100-03-01 4107542400"
  "last_day_of_year|Tue, 31 Dec 2024 23:59:59 +0000|2024-12-31 1735689599"
  "west_into_next_year|Sat, 31 Dec 2022 22:45:00 -0330|2022-12-31 1672539300"
  "east_into_last_year|Mon, 01 Jan 2024 00:30:00 +1400|2024-01-01 1704018600"
  "west_into_march|Sun, 28 Feb 2100 23:59:59 -1200|2100-02-28 4107585599"
  "one_digit_day|Wed, 1 Jan 2025 12:00:00 +0545|2025-01-01 1735712100"
  "epoch|Thu, 01 Jan 1970 00:00:00 +0000|1970-01-01 0")

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
function(write_changelog file date)
  file(WRITE "${file}"
    "fixedtext (2.0.0) unstable; urgency=medium\n\n  * The newest entry.\n\n"
    " -- A. Maintainer <maintainer@example.org>  ${date}\n\n"
    "fixedtext (1.0.0) unstable; urgency=medium\n\n  * An older entry.\n\n"
    " -- A. Maintainer <maintainer@example.org>  Sat, 01 Jan 2000 00:00:00 +0000\n")
endfunction()
function(read_date file result_variable)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DMODULE=${MODULE}" "-DREAD=${file}"
                          -P "${CMAKE_CURRENT_LIST_FILE}"
    OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    # As one line: cmake wraps its messages.
    string(REGEX REPLACE "[ \n]+" " " error "${error}")
    set(${result_variable} "error: ${error}" PARENT_SCOPE)
  elseif(output MATCHES "^-- ([^\n]*)\n$")
    set(${result_variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${result_variable} "unreadable output: ${output}" PARENT_SCOPE)
  endif()
endfunction()
function(dpkg_timestamp file result_variable)
  execute_process(COMMAND "${DPKG_PARSECHANGELOG}" -l "${file}" -STimestamp
    OUTPUT_VARIABLE timestamp OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${result_variable} "${timestamp}" PARENT_SCOPE)
endfunction()

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 date)
  list(GET case 2 expected)
  set(file "${WORK_DIR}/${name}")
  write_changelog("${file}" "${date}")
  read_date("${file}" got)
  if(NOT got STREQUAL expected)
    string(APPEND failures "\n  ${name} (${date}): ${got}, not ${expected}")
  endif()
  if(DPKG_PARSECHANGELOG)
    dpkg_timestamp("${file}" timestamp)
    if(NOT expected MATCHES " ${timestamp}$")
      string(APPEND failures "\n  ${name} (${date}): dpkg-parsechangelog gives ${timestamp}, the table ${expected}")
    endif()
  endif()
endforeach()

# Changelogs whose newest entry has no date this module can read.
set(errors
  "no_month|Thu, 29 Foo 2024 12:00:00 +0000|Foo is not a month"
  "no_zone|Thu, 29 Feb 2024 12:00:00|trailer line has no date"
  "no_trailer||trailer line has no date")
foreach(case IN LISTS errors)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 date)
  list(GET case 2 expected)
  set(file "${WORK_DIR}/${name}")
  if(date)
    write_changelog("${file}" "${date}")
  else()
    file(WRITE "${file}" "fixedtext (2.0.0) unstable; urgency=medium\n\n  * No trailer.\n")
  endif()
  read_date("${file}" got)
  if(NOT got MATCHES "^error: .*${expected}")
    string(APPEND failures "\n  ${name} (${date}): ${got}, not an error saying \"${expected}\"")
  endif()
endforeach()

if(DPKG_PARSECHANGELOG)
  read_date("${CHANGELOG}" got)
  dpkg_timestamp("${CHANGELOG}" timestamp)
  if(NOT got MATCHES " ${timestamp}$")
    string(APPEND failures "\n  changelog: ${got}, dpkg-parsechangelog gives ${timestamp}")
  endif()
  message(STATUS "changelog: ${got}, as dpkg-parsechangelog gives it")
else()
  message(STATUS "dpkg-parsechangelog not found (Debian: dpkg-dev); checked the table alone")
endif()
if(failures)
  message(FATAL_ERROR "the changelog's date read wrongly:${failures}")
endif()
