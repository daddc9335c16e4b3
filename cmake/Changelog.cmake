# The date of a Debian changelog's newest entry:
#   fixedtext_changelog_date(CHANGELOG DATE_VARIABLE EPOCH_VARIABLE)
# sets DATE_VARIABLE to its day as the entry gives it (YYYY-MM-DD) and
# EPOCH_VARIABLE to its time in seconds since 1970, as dpkg-parsechangelog's
# Timestamp gives it.
#
# Included in a project, it also sets, from the project's changelog,
# FIXEDTEXT_CHANGELOG_DATE, which the man page shows, and
# FIXEDTEXT_CHANGELOG_EPOCH, which the packages record as the time of every
# file, and the RPM as its build time, when SOURCE_DATE_EPOCH is not set, as
# Debian's tools take it.

function(fixedtext_changelog_date changelog date_variable epoch_variable)
  file(STRINGS "${changelog}" trailer REGEX "^ -- " LIMIT_COUNT 1)
  if(NOT trailer MATCHES "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([+-])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "${changelog}: the newest entry's trailer line has no date: ${trailer}")
  endif()
  set(day "${CMAKE_MATCH_1}")
  set(year "${CMAKE_MATCH_3}")
  math(EXPR seconds "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}
    - (${CMAKE_MATCH_7}1) * (${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months "${CMAKE_MATCH_2}" month)
  if(month LESS 0)
    message(FATAL_ERROR "${changelog}: ${CMAKE_MATCH_2} is not a month")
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

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/changelog")
  fixedtext_changelog_date("${PROJECT_SOURCE_DIR}/changelog" FIXEDTEXT_CHANGELOG_DATE FIXEDTEXT_CHANGELOG_EPOCH)
endif()
