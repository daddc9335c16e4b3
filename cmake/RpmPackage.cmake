# The RPM beside the Debian package: the same files, a capitalised summary,
# the licence, and the changelog converted from the Debian one.

include(GNUInstallDirs)

# rpmbuild cannot work in a folder whose path holds a space: cpack would
# stop there, and make no other package either.
if(PROJECT_BINARY_DIR MATCHES " ")
  message(STATUS "fixedtext: the build folder's path holds a space, in which rpmbuild cannot work; "
    "leaving out the RPM and its test")
  return()
endif()

list(APPEND CPACK_GENERATOR RPM)
set(FIXEDTEXT_RPM_PACKAGE ON)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
if(CMAKE_CROSSCOMPILING)
  # rpm's name for the target is the processor's; cpack would name the host's.
  set(CPACK_RPM_PACKAGE_ARCHITECTURE "${CMAKE_SYSTEM_PROCESSOR}")
endif()
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Text")
# rpm records the time and host of the build unless told otherwise; the
# time is then SOURCE_DATE_EPOCH, which also caps each file's time.
string(CONCAT CPACK_RPM_SPEC_MORE_DEFINE
  "%define packager ${FIXEDTEXT_MAINTAINER}\n"
  "%define use_source_date_epoch_as_buildtime 1\n"
  "%define clamp_mtime_to_source_date_epoch 1\n"
  "%define _buildhost reproducible")
string(SUBSTRING "${PROJECT_DESCRIPTION}" 0 1 first)
string(SUBSTRING "${PROJECT_DESCRIPTION}" 1 -1 rest)
string(TOUPPER "${first}" first)
set(CPACK_RPM_PACKAGE_SUMMARY "${first}${rest}")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# The folders every system has belong to the system's own packages. The
# RPM installs under /usr, the rpm generator's own prefix: setting
# CPACK_PACKAGING_INSTALL_PREFIX would move the tarball's files too.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  "/usr/${CMAKE_INSTALL_MANDIR}" "/usr/${CMAKE_INSTALL_MANDIR}/man1")

# The Debian changelog's entries, in RPM's form:
#   * Sun Dec 20 2026 NAME <MAIL> - VERSION-1
#   - one line for each item
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/changelog")
file(STRINGS "${PROJECT_SOURCE_DIR}/changelog" lines)
set(rpm_changelog "")
set(items "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\)")
    set(version "${CMAKE_MATCH_1}")
    set(items "")
  elseif(line MATCHES "^  \\* (.*)$")
    string(APPEND items "\n- ${CMAKE_MATCH_1}")
  elseif(line MATCHES "^    (.*)$")
    string(APPEND items "\n  ${CMAKE_MATCH_1}")
  elseif(line MATCHES "^ -- (.+)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    string(APPEND rpm_changelog "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5}"
      " ${CMAKE_MATCH_1} - ${version}-1${items}\n\n")
  endif()
endforeach()
file(WRITE "${PROJECT_BINARY_DIR}/rpm-changelog" "${rpm_changelog}")
set(CPACK_RPM_CHANGELOG_FILE "${PROJECT_BINARY_DIR}/rpm-changelog")
