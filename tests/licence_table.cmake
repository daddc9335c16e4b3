# Fails unless every row of the licence table LICENCES holds against the
# copyright file, /usr/share/doc/PACKAGE/copyright, of each installed
# package it names, as cmake/LicenceTable.cmake checks it, and each file
# name it gives is one of the package's; each row must name an installed
# package where EVERY_ROW is ON (under CI=true, where every line that the
# table's packages come from is installed), and a row that names none is
# left out, with a message, otherwise. A copyright file that changed since its review, which
# a build takes, is named in a message.
#
# And unless the check, on a table of its own against copyright files of
# its own, finds each package's row by its pattern, N a version and ARCH an
# architecture, and no row for a name the pattern does not fit; lets pass
# the rows that hold: a stanza's identifier, Debian's short names of the
# GPL's family (LGPL-2.1+ for LGPL-2.1-or-later) and LicenseRef-NAME, a
# file that one of several digests is of, a doc folder that is a link;
# fails a row that names an identifier no stanza gives, or one that only
# the header, the debian/* stanza, a stanza not covering the row's folders
# or one that a later stanza overrides gives, a digest of a
# machine-readable file, no digest for one that is not; and reports, but
# lets pass, a file that changed since its review, which the release's
# licence step (fixedtext_licence_of) stops at, naming the package and the
# file, as it stops at a package no row names or two rows name.
#
# Run with cmake -P, given LICENCES, WORK_DIR, a folder of its own, and
# DPKG_QUERY (empty where there is none, which leaves the table out).
# Given RELEASE, a package, and TABLE instead, it prints the licence that
# the release's step gives RELEASE, whose copyright file is in WORK_DIR's
# doc/RELEASE, so that the step's stop ends only that run.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/LicenceTable.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/CheckFailures.cmake")
if(DEFINED RELEASE)
  fixedtext_licence_table("${TABLE}" case)
  fixedtext_licence_of(licence case "${RELEASE}" "${WORK_DIR}/doc/${RELEASE}/copyright")
  message(STATUS "${licence}")
  return()
endif()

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

Files: gnu/*
Copyright: 2019 The GNU authors
License: LGPL-2.1+

Files: gpl/*
Copyright: 2019 The GPL's authors
License: GPL-2+

Files: gpl/only/*
Copyright: 2019 The GPL's authors
License: GPL-3

Files: pd/*
Copyright: none
License: public-domain

Files: debian/*
Copyright: 2021 Its packager
License: CC0-1.0

License: MIT
 Permission is hereby granted.
")
set(plain "This is the Debian prepackaged version of C.\n\nThe library is under the LGPL 2.1 or later.\n")
string(REPLACE "2.1" "2.0" edited "${plain}")
string(SHA256 digest "${plain}")
string(SHA256 edited_digest "${edited}")
string(SHA256 dep5_digest "${dep5}")
set(table "
holds-star libc.a:src/ MIT
holds-folders libc.a:src/,*.o:lib/cloud/ MIT AND BSD-2-Clause
holds-last *.o:lib/cloud/ BSD-2-clause
fails-id libc.a:src/ Apache-2.0
fails-not-covered libc.a:src/ MIT AND BSD-2-Clause
fails-header libc.a:src/ MIT OR Zlib
fails-debian libc.a:src/ MIT AND CC0-1.0
fails-overridden *.o:lib/cloud/ MIT
fails-digest ${dep5_digest} MIT
fails-plain libc.a:src/ MIT
holds-unchanged ${digest} LGPL-2.1-or-later
changed-digest ${digest} LGPL-2.1-or-later
changed-to-dep5 ${digest} LGPL-2.1-or-later
versions-N ${digest},${edited_digest} LGPL-2.1-or-later
became-dep5-N ${digest},libc.a:src/ MIT
fails-became-dep5-N ${digest},libc.a:src/ Apache-2.0
holds-debian-plus libc.a:gnu/ LGPL-2.1-or-later
fails-debian-plus libc.a:gnu/ LGPL-2.1-only
holds-gpl-minor *.o:gpl/ GPL-2.0-or-later
fails-gpl-minor *.o:gpl/ GPL-2.0-only
holds-gpl-only *.o:gpl/only/ gpl-3.0-only
fails-gpl-only *.o:gpl/only/ GPL-3.0-or-later
holds-licenceref *.o:pd/,libc.a:src/ MIT AND LicenseRef-public-domain
fails-licenceref libc.a:src/ MIT AND LicenseRef-public-domain
holds-link-dep5 libc.a:src/ MIT
holds-link-plain ${digest} LGPL-2.1-or-later
pattern-N-dev libc.a:src/ MIT
pattern-N-dev-ARCH-cross libc.a:src/ MIT
libstdc++-N-dev libc.a:src/ MIT
")
file(WRITE "${WORK_DIR}/licences" "${table}")
fixedtext_licence_table("${WORK_DIR}/licences" case)

# Each package, and the row that names it, - for none.
set(lookups
  "holds-star holds-star"
  "holds-star-12 -"
  "pattern-12-dev pattern-N-dev"
  "pattern-4.9-dev pattern-N-dev"
  "pattern-16-dev-arm64-cross pattern-N-dev-ARCH-cross"
  "pattern-14-dev-ppc64el-cross pattern-N-dev-ARCH-cross"
  "pattern-dev -"
  "pattern-N-dev -"
  "pattern-x-dev -"
  "pattern-12-devel -"
  "xpattern-12-dev -"
  "pattern-12-dev-cross -"
  "pattern-12-dev-arm64-cross-extra -"
  "libstdc++-12-dev libstdc++-N-dev"
  "libstdc-12-dev -")
foreach(lookup IN LISTS lookups)
  string(REPLACE " " ";" lookup "${lookup}")
  list(GET lookup 0 package)
  list(GET lookup 1 expected)
  fixedtext_licence_row(row case "${package}")
  if(NOT row)
    set(row -)
  endif()
  if(NOT row STREQUAL expected)
    fixedtext_check_fail("${package}: the row ${row}, not ${expected}")
  endif()
endforeach()
fixedtext_licence_built(folders case pattern-12-dev-arm64-cross /usr/lib/libc.a)
if(NOT folders STREQUAL "src/")
  fixedtext_check_fail("libc.a of pattern-12-dev-arm64-cross: built from ${folders}, not its row's src/")
endif()

# Each package, the copyright file it is given (link:FILE, a doc folder that
# is a link to one that holds FILE), and what the check says of its row:
# holds, fails, or changed, which holds for a build and stops a release.
set(cases
  "holds-star dep5 holds"
  "holds-folders dep5 holds"
  "holds-last dep5 holds"
  "fails-id dep5 fails"
  "fails-not-covered dep5 fails"
  "fails-header dep5 fails"
  "fails-debian dep5 fails"
  "fails-overridden dep5 fails"
  "fails-digest dep5 fails"
  "fails-plain plain fails"
  "holds-unchanged plain holds"
  "changed-digest edited changed"
  "changed-to-dep5 dep5 changed"
  "versions-12 plain holds"
  "versions-14 edited holds"
  "became-dep5-12 plain holds"
  "became-dep5-13 dep5 holds"
  "became-dep5-14 edited changed"
  "fails-became-dep5-13 dep5 fails"
  "holds-debian-plus dep5 holds"
  "fails-debian-plus dep5 fails"
  "holds-gpl-minor dep5 holds"
  "fails-gpl-minor dep5 fails"
  "holds-gpl-only dep5 holds"
  "fails-gpl-only dep5 fails"
  "holds-licenceref dep5 holds"
  "fails-licenceref dep5 fails"
  "holds-link-dep5 link:dep5 holds"
  "holds-link-plain link:plain holds"
  "pattern-12-dev-arm64-cross dep5 holds")
foreach(case IN LISTS cases)
  string(REPLACE " " ";" case "${case}")
  list(GET case 0 package)
  list(GET case 1 text)
  list(GET case 2 expected)
  set(copyright "${WORK_DIR}/doc/${package}/copyright")
  if(text MATCHES "^link:(.+)$")
    set(text "${CMAKE_MATCH_1}")
    file(WRITE "${WORK_DIR}/doc/base-of-${package}/copyright" "${${text}}")
    file(CREATE_LINK "base-of-${package}" "${WORK_DIR}/doc/${package}" SYMBOLIC)
  else()
    file(WRITE "${copyright}" "${${text}}")
  endif()
  fixedtext_licence_review(wrong changed case "${package}" "${copyright}")
  if(expected STREQUAL "holds" AND (wrong OR changed))
    fixedtext_check_fail("${package}: ${wrong}${changed}")
  elseif(expected STREQUAL "fails" AND NOT wrong)
    fixedtext_check_fail("${package}: the check let the row pass")
  elseif(expected STREQUAL "changed")
    string(FIND "${changed}" "${copyright}, of ${package}," at)
    if(wrong OR at EQUAL -1)
      fixedtext_check_fail("${package}: the check took its file as ${wrong}${changed}, not as changed, naming it")
    endif()
  endif()
endforeach()

# The release's step on each package: its licence, or its stop, which names
# the package and the copyright file to review (none for a package that no
# row names).
file(WRITE "${WORK_DIR}/overlapping" "${table}overlapping-N-dev libc.a:src/ MIT\noverlapping-12-dev libc.a:src/ MIT\n")
set(releases
  "holds-unchanged licences LGPL-2.1-or-later"
  "pattern-12-dev-arm64-cross licences MIT"
  "holds-link-plain licences LGPL-2.1-or-later"
  "changed-digest licences stops"
  "changed-to-dep5 licences stops"
  "became-dep5-14 licences stops"
  "fails-id licences stops"
  "unnamed licences stops"
  "overlapping-12-dev overlapping stops")
foreach(release IN LISTS releases)
  string(REPLACE " " ";" release "${release}")
  list(GET release 0 package)
  list(GET release 1 licences)
  list(GET release 2 expected)
  fixedtext_check_run(result "${CMAKE_CURRENT_LIST_FILE}" "-DRELEASE=${package}"
    "-DTABLE=${WORK_DIR}/${licences}" "-DWORK_DIR=${WORK_DIR}")
  set(named "${package}")
  if(package STREQUAL "overlapping-12-dev")
    set(named "overlapping-N-dev and overlapping-12-dev")
  else()
    string(APPEND named " ${WORK_DIR}/doc/${package}/copyright")
  endif()
  string(REPLACE " " ";" named "${named}")
  set(unnamed "")
  foreach(name IN LISTS named)
    string(FIND "${result}" "${name}" at)
    if(at EQUAL -1)
      list(APPEND unnamed "${name}")
    endif()
  endforeach()
  if(expected STREQUAL "stops" AND (NOT result MATCHES "^error: " OR unnamed))
    fixedtext_check_fail("the release's licence of ${package}: ${result}, not a stop that names ${named}")
  elseif(NOT expected STREQUAL "stops" AND NOT result STREQUAL expected)
    fixedtext_check_fail("the release's licence of ${package}: ${result}, not ${expected}")
  endif()
endforeach()

if(DPKG_QUERY)
  fixedtext_licence_table("${LICENCES}" licence)
  # Every installed package, under the row that names it.
  execute_process(COMMAND "${DPKG_QUERY}" --show "--showformat=\${db:Status-Abbrev}\\t\${Package}\\t\${binary:Package}\\n"
    OUTPUT_VARIABLE installed ERROR_QUIET)
  string(REPLACE "\n" ";" installed "${installed}")
  foreach(line IN LISTS installed)
    if(NOT line MATCHES "^ii \t([^\t]+)\t([^\t]+)$")
      continue()
    endif()
    set(package "${CMAKE_MATCH_1}")
    set(instance "${CMAKE_MATCH_2}")
    fixedtext_licence_row(row licence "${package}")
    if(row AND NOT package IN_LIST "named_${row}")
      list(APPEND "named_${row}" "${package}")
      set("instance_${package}" "${instance}")
    endif()
  endforeach()

  set(missing "")
  foreach(row IN LISTS licence_rows)
    set(packages "${named_${row}}")
    if(NOT packages)
      list(APPEND missing "${row}")
    endif()
    foreach(package IN LISTS packages)
      fixedtext_licence_review(wrong changed licence "${package}" "/usr/share/doc/${package}/copyright")
      if(wrong)
        fixedtext_check_fail("${LICENCES}, ${package}: ${wrong}")
      elseif(changed)
        message(STATUS "fixedtext: ${changed}; a build takes it, and the release stops until the row is reviewed")
      endif()
      # Each NAME of the row is a file of the package.
      execute_process(COMMAND "${DPKG_QUERY}" --listfiles "${instance_${package}}" OUTPUT_VARIABLE files)
      string(REGEX REPLACE "[^\n]*/" "" names "${files}")
      string(REPLACE "\n" ";" names "${names}")
      foreach(built IN LISTS licence_${row}_built)
        string(REGEX MATCH "^[^:]+" name "${built}")
        fixedtext_copyright_pattern(pattern "${name}")
        set(named "${names}")
        list(FILTER named INCLUDE REGEX "^${pattern}$")
        if(NOT named)
          fixedtext_check_fail("${LICENCES}, ${package}: the package has no file ${name}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  list(JOIN missing " " missing)
  set(left "no package installed that these rows name: ${missing}; leaving them out of ${LICENCES}")
else()
  set(missing all)
  set(left "no dpkg-query; leaving out the rows of ${LICENCES}")
endif()
if(missing AND EVERY_ROW)
  fixedtext_check_fail("${left}, under CI=true, where every package of the table is installed")
elseif(missing)
  message(STATUS "fixedtext: ${left}")
endif()

fixedtext_check_report("the licence table, or its check, wrong"
  "the licence table holds against the copyright files")
