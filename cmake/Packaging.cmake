# The packages cpack makes: a Debian package and a tarball of the install.

# lintian misreads a static PIE as a shared library; only the Debian package
# carries the override that says so.
if(FIXEDTEXT_LINKAGE STREQUAL "static")
  install(FILES fixedtext.lintian-overrides
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides" RENAME fixedtext
    COMPONENT debian EXCLUDE_FROM_ALL)
endif()

set(FIXEDTEXT_MAINTAINER "fixedtext authors <fixedtext@example.org>"
  CACHE STRING "Maintainer named in the Debian package")
set(CPACK_PACKAGE_VENDOR "the fixedtext authors")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "fixedtext writes two lines of nine letters a, the line 'turn Left' and\n"
  "fifty asterisks with no line break after them, 80 bytes in all, and exits.\n"
  "It reads no arguments, environment or input. A failed write is reported\n"
  "on standard error and in the exit status.")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL program debian)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FIXEDTEXT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(FIXEDTEXT_LINKAGE STREQUAL "dynamic")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
