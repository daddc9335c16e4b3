# Fails unless each install and package holds exactly the files of its
# kind in the table below, folders aside: the plain install and the
# tarball, the documents under their upstream names, for any distribution;
# the install of the program and debian components, as a Debian packager
# makes it, and the .deb, Debian's forms of them; the RPM, the upstream
# names but for the man page, which rpm compresses itself. The .deb and the
# RPM hold theirs under usr/, the tarball in its one folder of its own name.
# The RPM of a static program requires only rpmlib(...), a dynamic one's
# the C library.
#
# Run with cmake -P, given WORK_DIR, a folder of its own, LINKAGE (static
# or dynamic), and any of: BUILD_DIR and CONFIG, the build to install;
# DPKG_DEB and DEBS, the .debs; RPM_QUERY (rpm) and RPMS, the RPMs;
# TARBALLS, the tarballs. Each package is a path or a pattern, which must
# match.

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/CheckFailures.cmake")

set(table
  # file                             upstream debian rpm
  bin/fixedtext                      yes      yes    yes
  share/doc/fixedtext/LICENSE        yes      no     yes
  share/doc/fixedtext/changelog      yes      no     yes
  share/doc/fixedtext/changelog.gz   no       yes    no
  share/doc/fixedtext/copyright      no       yes    no
  share/man/man1/fixedtext.1         yes      no     no
  share/man/man1/fixedtext.1.gz      no       yes    yes
  # lintian misreads a static PIE; a dynamic build needs no override.
  share/lintian/overrides/fixedtext  no       static no)
set(upstream "")
set(debian "")
set(rpm "")
while(table)
  list(POP_FRONT table file in_upstream in_debian in_rpm)
  foreach(kind IN ITEMS upstream debian rpm)
    if(in_${kind} STREQUAL "yes" OR in_${kind} STREQUAL LINKAGE)
      list(APPEND ${kind} "${file}")
    endif()
  endforeach()
endwhile()

# check(WHAT PREFIX KIND FOUND...): the files FOUND are KIND's under PREFIX.
function(check what prefix kind)
  set(expected "")
  foreach(file IN LISTS ${kind})
    list(APPEND expected "${prefix}${file}")
  endforeach()
  set(found ${ARGN})
  list(SORT expected)
  list(SORT found)
  if(found STREQUAL expected)
    list(JOIN found " " found)
    message(STATUS "${what}: ${found}")
  else()
    list(JOIN found "\n  " found)
    list(JOIN expected "\n  " expected)
    fixedtext_check_fail("${what} holds\n  ${found}\nnot\n  ${expected}")
  endif()
endfunction()

# files_under(VAR FOLDER): the files in FOLDER, relative to it.
function(files_under var folder)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
  set(${var} "${files}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
foreach(kind IN ITEMS DEBS RPMS TARBALLS)
  set(patterns ${${kind}})
  set(${kind} "")
  foreach(pattern IN LISTS patterns)
    file(GLOB packages "${pattern}")
    if(NOT packages)
      message(FATAL_ERROR "no package ${pattern}")
    endif()
    list(APPEND ${kind} ${packages})
  endforeach()
endforeach()

if(BUILD_DIR)
  set(install "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}")
  execute_process(COMMAND ${install} --prefix "${WORK_DIR}/plain" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  files_under(files "${WORK_DIR}/plain")
  check("the plain install" "" upstream ${files})
  foreach(component IN ITEMS program debian)
    execute_process(COMMAND ${install} --prefix "${WORK_DIR}/debian" --component ${component}
      OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  files_under(files "${WORK_DIR}/debian")
  check("the install of the program and debian components" "" debian ${files})
endif()

# dpkg-deb -c lists as tar tv does: the type first, the name last.
foreach(deb IN LISTS DEBS)
  execute_process(COMMAND "${DPKG_DEB}" -c "${deb}" OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "(^|\n)[^d\n][^\n]* \\./[^\n]+" entries "${listing}")
  list(TRANSFORM entries REPLACE "^\n?.* \\./" "")
  cmake_path(GET deb FILENAME name)
  check("${name}" usr/ debian ${entries})
endforeach()

# The build-id links that rpm adds by itself are left aside.
foreach(package IN LISTS RPMS)
  execute_process(COMMAND "${RPM_QUERY}" -qp --queryformat "[%{FILEMODES:perms} %{FILENAMES}\n]" "${package}"
    OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "(^|\n)[^d\n][^\n]* /[^\n]+" entries "${listing}")
  list(TRANSFORM entries REPLACE "^\n?[^ ]+ /" "")
  list(FILTER entries EXCLUDE REGEX "^usr/lib/\\.build-id/")
  cmake_path(GET package FILENAME name)
  check("${name}" usr/ rpm ${entries})
  # A static program requires nothing but rpm's own features, a dynamic one
  # the C library too.
  execute_process(COMMAND "${RPM_QUERY}" -qp --requires "${package}"
    OUTPUT_VARIABLE requires OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" requires "${requires}")
  set(others ${requires})
  list(FILTER others EXCLUDE REGEX "^rpmlib\\(")
  if(LINKAGE STREQUAL "static" AND others)
    list(JOIN others ", " others)
    fixedtext_check_fail("${name} requires ${others}, not only rpmlib(...)")
  elseif(LINKAGE STREQUAL "dynamic" AND NOT others MATCHES "(^|;)libc\\.so")
    list(JOIN requires ", " requires)
    fixedtext_check_fail("${name} requires ${requires}, and not the C library")
  endif()
endforeach()

foreach(tarball IN LISTS TARBALLS)
  cmake_path(GET tarball FILENAME name)
  string(REGEX REPLACE "\\.tar\\.gz$" "" top "${name}")
  file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${WORK_DIR}/tarballs/${top}")
  files_under(files "${WORK_DIR}/tarballs/${top}")
  check("${name}" "${top}/" upstream ${files})
endforeach()

fixedtext_check_report("an install or a package is wrong")
