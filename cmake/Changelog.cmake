# The changelog, in Debian's form, read in this one place:
#   fixedtext_read_changelog(CHANGELOG PREFIX)
# sets PREFIX_VERSION to the newest entry's version, PREFIX_DATE to its day
# as the entry gives it (YYYY-MM-DD), PREFIX_EPOCH to its time in seconds
# since 1970, as dpkg-parsechangelog's Timestamp gives it, and PREFIX_RPM to
# every entry in RPM's form:
#   * Sun Dec 20 2026 NAME <MAIL> - VERSION-1
#   - one line for each item
#
# Included in a project, it reads the project's changelog into
# FIXEDTEXT_CHANGELOG_VERSION, which must be project()'s: a build gives the
# same man page and packages whatever day it runs, so they take their date
# from the entry of their version. The man page shows
# FIXEDTEXT_CHANGELOG_DATE; the packages record FIXEDTEXT_CHANGELOG_EPOCH as
# the time of every file, and the RPM as its build time, when
# SOURCE_DATE_EPOCH is not set, as Debian's tools take it; the RPM carries
# FIXEDTEXT_CHANGELOG_RPM.

include_guard(DIRECTORY)

function(fixedtext_read_changelog changelog prefix)
  file(STRINGS "${changelog}" lines)
  set(version "")
  set(newest "")
  set(dated ON)
  set(items "")
  set(rpm "")
  set(date "")
  set(epoch "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\)")
      if(NOT dated)
        message(FATAL_ERROR "fixedtext: ${changelog}: the entry for ${version} has no trailer line")
      endif()
      set(version "${CMAKE_MATCH_1}")
      if(newest STREQUAL "")
        set(newest "${version}")
      endif()
      set(dated OFF)
      set(items "")
    elseif(line MATCHES "^  \\* (.*)$")
      string(APPEND items "\n- ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^    (.*)$")
      string(APPEND items "\n  ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ -- ")
      if(NOT line MATCHES "^ -- (.+)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+:[0-9]+:[0-9]+ [+-][0-9][0-9][0-9][0-9])$")
        message(FATAL_ERROR "fixedtext: ${changelog}: the entry for ${version}: its trailer line has no date: ${line}")
      endif()
      string(APPEND rpm "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5}"
        " ${CMAKE_MATCH_1} - ${version}-1${items}\n\n")
      if(date STREQUAL "")
        _fixedtext_changelog_time("${changelog}" date epoch
          "${CMAKE_MATCH_3}" "${CMAKE_MATCH_4}" "${CMAKE_MATCH_5}" "${CMAKE_MATCH_6}")
      endif()
      set(dated ON)
    endif()
  endforeach()
  if(newest STREQUAL "")
    message(FATAL_ERROR "fixedtext: ${changelog}: no entry")
  elseif(NOT dated)
    message(FATAL_ERROR "fixedtext: ${changelog}: the entry for ${version} has no trailer line")
  endif()
  set(${prefix}_VERSION "${newest}" PARENT_SCOPE)
  set(${prefix}_DATE "${date}" PARENT_SCOPE)
  set(${prefix}_EPOCH "${epoch}" PARENT_SCOPE)
  set(${prefix}_RPM "${rpm}" PARENT_SCOPE)
endfunction()

# A trailer line's time, given as its day, month, year and "HH:MM:SS +ZZZZ",
# as the day it names and seconds since 1970.
function(_fixedtext_changelog_time changelog date_variable epoch_variable day month_name year clock)
  string(REGEX MATCH "^([0-9]+):([0-9]+):([0-9]+) ([+-])([0-9][0-9])([0-9][0-9])$" clock "${clock}")
  math(EXPR seconds "${CMAKE_MATCH_1} * 3600 + ${CMAKE_MATCH_2} * 60 + ${CMAKE_MATCH_3}
    - (${CMAKE_MATCH_4}1) * (${CMAKE_MATCH_5} * 3600 + ${CMAKE_MATCH_6} * 60)")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months "${month_name}" month)
  if(month LESS 0)
    message(FATAL_ERROR "fixedtext: ${changelog}: ${month_name} is not a month")
  endif()
  math(EXPR two_digits "${month} + 101")
  string(SUBSTRING "${two_digits}" 1 2 two_digits)
  set(date "${year}-${two_digits}")
  math(EXPR two_digits "${day} + 100")
  string(SUBSTRING "${two_digits}" 1 2 two_digits)
  string(APPEND date "-${two_digits}")
  # Days since 1970-01-01 in the Gregorian calendar, with the months counted
  # from March (0) to February (11) so that a leap day ends the year.
  if(month LESS 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 10")
  else()
    math(EXPR month "${month} - 2")
  endif()
  math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400
    + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
  math(EXPR epoch "${days} * 86400 + ${seconds}")
  set(${date_variable} "${date}" PARENT_SCOPE)
  set(${epoch_variable} "${epoch}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  return()
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/changelog")
fixedtext_read_changelog("${PROJECT_SOURCE_DIR}/changelog" FIXEDTEXT_CHANGELOG)
if(NOT FIXEDTEXT_CHANGELOG_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "fixedtext: the changelog's newest entry is for ${FIXEDTEXT_CHANGELOG_VERSION}, "
    "not for ${PROJECT_VERSION}, the version in project()")
endif()
