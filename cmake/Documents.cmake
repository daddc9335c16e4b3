# The man page and the documents installed beside the program, component
# documents. On Linux they keep their upstream names: the page uncompressed,
# as each distribution compresses pages in its own way, and the licence and
# the changelog in the documentation folder. Debian's forms of them are
# packaging/debian's, for the .deb alone. Windows has no man, so there the
# manual is rendered to plain text with CR LF line breaks (Debian:
# groff-base) and goes beside the program.
#
# The man page's header names the version from project() and the date of
# the newest changelog entry, which Changelog checks is this version's: a
# build gives the same page whatever day it runs. Sets FIXEDTEXT_MAN_PAGE,
# the page.

include(GNUInstallDirs)
include(Changelog)
include(Scripts)
include(Tools)

set(FIXEDTEXT_MAN_PAGE "${PROJECT_BINARY_DIR}/fixedtext.1")
configure_file(doc/fixedtext.1.in "${FIXEDTEXT_MAN_PAGE}" @ONLY)

if(WIN32)
  fixedtext_find_tool(GROFF_EXECUTABLE NAMES groff PACKAGE groff-base DOC "groff, which renders the manual as text"
    REQUIRED)
  set(manual "${PROJECT_BINARY_DIR}/fixedtext.txt")
  fixedtext_script_command(render "${PROJECT_SOURCE_DIR}/cmake/scripts/windows_manual.cmake"
    DEFINE "GROFF=${GROFF_EXECUTABLE}" "PAGE=${FIXEDTEXT_MAN_PAGE}" "OUT=${manual}")
  add_custom_command(OUTPUT "${manual}"
    COMMAND ${render}
    DEPENDS "${FIXEDTEXT_MAN_PAGE}" "${PROJECT_SOURCE_DIR}/cmake/scripts/windows_manual.cmake"
    COMMENT "Rendering the manual as text"
    VERBATIM)
  add_custom_target(fixedtext_docs ALL DEPENDS "${manual}")
  install(FILES "${manual}" DESTINATION . COMPONENT documents)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT documents)
  return()
endif()

install(FILES "${FIXEDTEXT_MAN_PAGE}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT documents)
install(FILES LICENSE changelog DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT documents)
