# Checks what cmake/Changelog.cmake reads from a changelog: the newest
# entry's date, the default SOURCE_DATE_EPOCH of every package, for a table
# of dates (leap days, year ends, time zones) in small changelogs written
# here, and, where dpkg-parsechangelog is found, for those and this tree's
# changelog against it; the newest version and the RPM's changelog; and the
# changelogs it rejects, each with its reason.
#
# Run with cmake -P, given MODULE (cmake/Changelog.cmake), CHANGELOG
# (this tree's), WORK_DIR, a folder of its own, and DPKG_PARSECHANGELOG,
# empty where it is not found. Given READ instead, it prints that file's
# date and epoch, so that a changelog the module rejects ends only that run.

cmake_minimum_required(VERSION 3.25)
include("${MODULE}")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/CheckFailures.cmake")
if(DEFINED READ)
  fixedtext_read_changelog("${READ}" newest)
  message(STATUS "${newest_DATE} ${newest_EPOCH}")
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
# Two entries, each with a trailer line that ends in the date given, or
# with none for "-".
set(older "Sat, 01 Jan 2000 00:00:00 +0000")
function(write_changelog file newest older)
  set(text "fixedtext (2.0.0) unstable; urgency=medium\n\n  * The newest entry,\n    on two lines.\n  * Another.\n\n")
  if(NOT newest STREQUAL "-")
    string(APPEND text " -- A. Maintainer <maintainer@example.org>  ${newest}\n")
  endif()
  string(APPEND text "\nfixedtext (1.0.0) unstable; urgency=medium\n\n  * An older entry.\n\n")
  if(NOT older STREQUAL "-")
    string(APPEND text " -- B. Maintainer <b@example.org>  ${older}\n")
  endif()
  file(WRITE "${file}" "${text}")
endfunction()
function(read_date file result_variable)
  fixedtext_check_run(result "${CMAKE_CURRENT_LIST_FILE}" "-DMODULE=${MODULE}" "-DREAD=${file}")
  set(${result_variable} "${result}" PARENT_SCOPE)
endfunction()
function(dpkg_timestamp file result_variable)
  execute_process(COMMAND "${DPKG_PARSECHANGELOG}" -l "${file}" -STimestamp
    OUTPUT_VARIABLE timestamp OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${result_variable} "${timestamp}" PARENT_SCOPE)
endfunction()

foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 date)
  list(GET case 2 expected)
  set(file "${WORK_DIR}/${name}")
  write_changelog("${file}" "${date}" "${older}")
  read_date("${file}" got)
  if(NOT got STREQUAL expected)
    fixedtext_check_fail("${name} (${date}): ${got}, not ${expected}")
  endif()
  if(DPKG_PARSECHANGELOG)
    dpkg_timestamp("${file}" timestamp)
    if(NOT expected MATCHES " ${timestamp}$")
      fixedtext_check_fail("${name} (${date}): dpkg-parsechangelog gives ${timestamp}, the table ${expected}")
    endif()
  endif()
endforeach()

# The newest version, and every entry in RPM's form.
set(file "${WORK_DIR}/rpm")
write_changelog("${file}" "Thu, 29 Feb 2024 12:00:00 +0100" "${older}")
fixedtext_read_changelog("${file}" read)
string(CONCAT expected
  "* Thu Feb 29 2024 A. Maintainer <maintainer@example.org> - 2.0.0-1\n"
  "- The newest entry,\n  on two lines.\n- Another.\n\n"
  "* Sat Jan 01 2000 B. Maintainer <b@example.org> - 1.0.0-1\n"
  "- An older entry.\n\n")
if(NOT read_VERSION STREQUAL "2.0.0")
  fixedtext_check_fail("version: ${read_VERSION}, not 2.0.0")
endif()
if(NOT read_RPM STREQUAL expected)
  fixedtext_check_fail("RPM changelog:\n${read_RPM}not\n${expected}")
endif()

# Changelogs with an entry whose date this module cannot read: the newest
# entry's date, the older one's ("-" for no trailer line), and the error.
set(errors
  "no_month|Thu, 29 Foo 2024 12:00:00 +0000|${older}|Foo is not a month"
  "no_zone|Thu, 29 Feb 2024 12:00:00|${older}|entry for 2.0.0: its trailer line has no date"
  "no_trailer|-|${older}|entry for 2.0.0 has no trailer line"
  "older_no_zone|Thu, 29 Feb 2024 12:00:00 +0000|Sat, 01 Jan 2000 00:00:00|entry for 1.0.0: its trailer line has no date"
  "older_no_trailer|Thu, 29 Feb 2024 12:00:00 +0000|-|entry for 1.0.0 has no trailer line")
foreach(case IN LISTS errors)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 date)
  list(GET case 2 older_date)
  list(GET case 3 expected)
  set(file "${WORK_DIR}/${name}")
  write_changelog("${file}" "${date}" "${older_date}")
  read_date("${file}" got)
  if(NOT got MATCHES "^error: .*${expected}")
    fixedtext_check_fail("${name} (${date}, ${older_date}): ${got}, not an error saying \"${expected}\"")
  endif()
endforeach()

if(DPKG_PARSECHANGELOG)
  read_date("${CHANGELOG}" got)
  dpkg_timestamp("${CHANGELOG}" timestamp)
  if(NOT got MATCHES " ${timestamp}$")
    fixedtext_check_fail("changelog: ${got}, dpkg-parsechangelog gives ${timestamp}")
  endif()
  message(STATUS "changelog: ${got}, as dpkg-parsechangelog gives it")
else()
  message(STATUS "dpkg-parsechangelog not found (Debian: dpkg-dev); checked the table alone")
endif()
fixedtext_check_report("the changelog's date read wrongly")
