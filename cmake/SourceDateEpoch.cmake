# The date of the newest changelog entry, in seconds since 1970: what the
# packages record as the time of every file, and the RPM as its build time,
# when SOURCE_DATE_EPOCH is not set, as Debian's tools take it.
# Sets FIXEDTEXT_CHANGELOG_EPOCH.

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/changelog")
file(STRINGS "${PROJECT_SOURCE_DIR}/changelog" trailer LIMIT_COUNT 1
  REGEX "^ -- .*  [A-Z][a-z][a-z], [0-9]+ [A-Z][a-z][a-z] [0-9]+ [0-9:]+ [+-][0-9]+$")
if(NOT trailer MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([+-])([0-9][0-9])([0-9][0-9])$")
  message(FATAL_ERROR "changelog: no entry ends with a dated \" -- NAME  DATE\" line")
endif()
set(day "${CMAKE_MATCH_1}")
set(year "${CMAKE_MATCH_3}")
math(EXPR seconds "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}
  - (${CMAKE_MATCH_7}1) * (${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" month)
if(month LESS 0)
  message(FATAL_ERROR "changelog: ${CMAKE_MATCH_2} is not a month")
endif()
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
math(EXPR FIXEDTEXT_CHANGELOG_EPOCH "${days} * 86400 + ${seconds}")
