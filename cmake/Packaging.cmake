# The packages cpack makes: for Linux a Debian package, an RPM and a tarball
# of the install; for Windows a ZIP file; none for WASI.

include(GNUInstallDirs)

set(FIXEDTEXT_MAINTAINER "fixedtext authors <fixedtext@example.org>"
  CACHE STRING "The Debian package's maintainer and the RPM's Packager")
set(CPACK_PACKAGE_VENDOR "the fixedtext authors")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "fixedtext writes two lines of nine letters a, the line 'turn Left' and\n"
  "fifty asterisks with no line break after them, 80 bytes in all, and exits.\n"
  "It reads no arguments, environment or input. A failed write is reported\n"
  "on standard error and in the exit status.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The same packages from every run: cpack dates every file, and rpm its
# build, by SOURCE_DATE_EPOCH, which defaults to the changelog's date.
include(ChangelogDate)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackSourceDateEpoch.cmake")
file(WRITE "${CPACK_PROJECT_CONFIG_FILE}"
  "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n"
  "  set(ENV{SOURCE_DATE_EPOCH} ${FIXEDTEXT_CHANGELOG_EPOCH})\n"
  "endif()\n")

# A WASI module ships as the one file it is, fixedtext.wasm: no package.
if(WASI)
  return()
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  include(CPack)
  return()
endif()

# lintian misreads a static PIE as a shared library; only the Debian package
# carries the override that says so.
if(FIXEDTEXT_LINKAGE STREQUAL "static")
  install(FILES fixedtext.lintian-overrides
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides" RENAME fixedtext
    COMPONENT debian EXCLUDE_FROM_ALL)
endif()

set(CPACK_GENERATOR DEB TGZ)
# The tarball is named for the system it runs on, and holds one folder of
# the same name with bin/, share/ and so on, to unpack and run.
string(TOLOWER "${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}"
  CPACK_PACKAGE_FILE_NAME)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL program debian)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FIXEDTEXT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(CMAKE_CROSSCOMPILING)
  # Debian's name for the target, which dpkg on this machine cannot tell.
  set(debian_architectures x86_64=amd64 aarch64=arm64 arm64=arm64 i686=i386 armv7l=armhf)
  foreach(pair IN LISTS debian_architectures)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 processor)
    if(processor STREQUAL CMAKE_SYSTEM_PROCESSOR)
      list(GET pair 1 CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    endif()
  endforeach()
  if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    message(WARNING "fixedtext: no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
elseif(FIXEDTEXT_LINKAGE STREQUAL "dynamic")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(RpmPackage)
include(CPack)
