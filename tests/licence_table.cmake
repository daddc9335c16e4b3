# Fails unless every row of the licence table LICENCES holds against its
# package's copyright file, /usr/share/doc/PACKAGE/copyright, as
# cmake/LicenceTable.cmake checks it, and each file name it gives is one of
# the package's, for each package installed (every one under CI=true; else
# a package not installed leaves its rows out, with a message). And unless
# the check fails a row that names an identifier no stanza gives, or one
# that only the header, the debian/* stanza, a stanza not covering the
# row's folders or one that a later stanza overrides gives, a digest for a
# machine-readable file, and a row whose copyright file, not in Debian's
# format, has changed since its review, while the rows that hold pass: a
# table of its own, each package named holds-... or fails-..., against
# copyright files of its own.
#
# Run with cmake -P, given LICENCES, WORK_DIR, a folder of its own, and
# DPKG_QUERY (empty where there is none, which leaves the table out).

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/LicenceTable.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/CheckFailures.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
set(dep5 "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: c
License: Zlib

Files: *
Copyright: 2020 C's authors
License: MIT

Files: src/regex/reg*
       src/regex/tre*
       lib/cloud/*
Copyright: 2008 Others
License: BSD-2-clause

Files: debian/*
Copyright: 2021 Its packager
License: CC0-1.0

License: MIT
 Permission is hereby granted.
")
set(plain "This is the Debian prepackaged version of C.\n\nThe library is under the LGPL 2.1 or later.\n")
string(SHA256 digest "${plain}")
string(REPLACE "2.1" "2.0" changed "${plain}")
set(table "
holds-star libc.a:src/ MIT
holds-folders libc.a:src/,*.o:lib/cloud/ MIT AND BSD-2-Clause
holds-last *.o:lib/cloud/ BSD-2-clause
fails-id libc.a:src/ Apache-2.0
fails-not-covered libc.a:src/ MIT AND BSD-2-Clause
fails-header libc.a:src/ MIT OR Zlib
fails-debian libc.a:src/ MIT AND CC0-1.0
fails-overridden *.o:lib/cloud/ MIT
fails-digest ${digest} MIT
holds-unchanged ${digest} LGPL-2.1-or-later
fails-changed ${digest} LGPL-2.1-or-later
")
file(WRITE "${WORK_DIR}/licences" "${table}")
fixedtext_licence_table("${WORK_DIR}/licences" case)
foreach(package IN LISTS case_packages)
  if(package MATCHES "unchanged")
    set(text "${plain}")
  elseif(package MATCHES "changed")
    set(text "${changed}")
  else()
    set(text "${dep5}")
  endif()
  file(WRITE "${WORK_DIR}/doc/${package}/copyright" "${text}")
  fixedtext_licence_review(wrong case "${package}" "${WORK_DIR}/doc/${package}/copyright")
  if(package MATCHES "^holds" AND wrong)
    fixedtext_check_fail("${package}: ${wrong}")
  elseif(package MATCHES "^fails" AND NOT wrong)
    fixedtext_check_fail("${package}: the check let the row pass")
  endif()
endforeach()

if(DPKG_QUERY)
  fixedtext_licence_table("${LICENCES}" licence)
  set(missing "")
  foreach(package IN LISTS licence_packages)
    execute_process(COMMAND "${DPKG_QUERY}" --show "--showformat=\${db:Status-Abbrev}\${binary:Package}\\n" "${package}"
      OUTPUT_VARIABLE status ERROR_QUIET)
    if(NOT status MATCHES "^ii ([^\n]+)")
      list(APPEND missing "${package}")
      continue()
    endif()
    set(instance "${CMAKE_MATCH_1}")
    fixedtext_licence_review(wrong licence "${package}" "/usr/share/doc/${package}/copyright")
    if(wrong)
      fixedtext_check_fail("${LICENCES}, ${package}: ${wrong}")
    endif()
    # Each NAME of the row is a file of the package.
    execute_process(COMMAND "${DPKG_QUERY}" --listfiles "${instance}" OUTPUT_VARIABLE files)
    string(REGEX REPLACE "[^\n]*/" "" names "${files}")
    string(REPLACE "\n" ";" names "${names}")
    foreach(built IN LISTS licence_${package}_built)
      string(REGEX MATCH "^[^:]+" name "${built}")
      fixedtext_copyright_pattern(pattern "${name}")
      set(named "${names}")
      list(FILTER named INCLUDE REGEX "^${pattern}$")
      if(NOT named)
        fixedtext_check_fail("${LICENCES}, ${package}: the package has no file ${name}")
      endif()
    endforeach()
  endforeach()
  list(JOIN missing " " missing)
  set(left "not installed: ${missing}; leaving out their rows of ${LICENCES}")
else()
  set(missing all)
  set(left "no dpkg-query; leaving out the rows of ${LICENCES}")
endif()
if(missing AND "$ENV{CI}" STREQUAL "true")
  fixedtext_check_fail("${left}, under CI=true, where .ci/run installs every package of the table")
elseif(missing)
  message(STATUS "fixedtext: ${left}")
endif()

fixedtext_check_report("the licence table, or its check, wrong"
  "the licence table holds against the copyright files")
