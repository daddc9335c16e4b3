# The man page and the documents installed beside the program. Installed
# documentation is compressed, as man and Debian expect; -n keeps the name
# and time out of the gzip header. Windows has no man, so there the manual is
# rendered to plain text with CR LF line breaks (Debian: groff-base) and goes
# beside the program.
#
# The man page's header names the version from project() and the date of
# the newest changelog entry, which Changelog checks is this version's: a
# build gives the same page whatever day it runs. Sets FIXEDTEXT_MAN_PAGE,
# the page.

include(GNUInstallDirs)
include(Changelog)

set(FIXEDTEXT_MAN_PAGE "${PROJECT_BINARY_DIR}/fixedtext.1")
configure_file(doc/fixedtext.1.in "${FIXEDTEXT_MAN_PAGE}" @ONLY)

if(WIN32)
  find_program(GROFF_EXECUTABLE groff REQUIRED)
  set(manual "${PROJECT_BINARY_DIR}/fixedtext.txt")
  add_custom_command(OUTPUT "${manual}"
    COMMAND "${CMAKE_COMMAND}" "-DGROFF=${GROFF_EXECUTABLE}" "-DPAGE=${FIXEDTEXT_MAN_PAGE}"
            "-DOUT=${manual}" -P "${PROJECT_SOURCE_DIR}/cmake/scripts/windows_manual.cmake"
    DEPENDS "${FIXEDTEXT_MAN_PAGE}" "${PROJECT_SOURCE_DIR}/cmake/scripts/windows_manual.cmake"
    COMMENT "Rendering the manual as text"
    VERBATIM)
  add_custom_target(fixedtext_docs ALL DEPENDS "${manual}")
  install(FILES "${manual}" DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  return()
endif()

find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(compressed_docs "")
foreach(doc IN ITEMS "${FIXEDTEXT_MAN_PAGE}" "${PROJECT_SOURCE_DIR}/changelog")
  get_filename_component(name "${doc}" NAME)
  set(compressed "${PROJECT_BINARY_DIR}/${name}.gz")
  add_custom_command(OUTPUT "${compressed}"
    COMMAND "${GZIP_EXECUTABLE}" -9nc "${doc}" > "${compressed}"
    DEPENDS "${doc}"
    COMMENT "Compressing ${name}"
    VERBATIM)
  list(APPEND compressed_docs "${compressed}")
endforeach()
add_custom_target(fixedtext_docs ALL DEPENDS ${compressed_docs})

install(FILES "${PROJECT_BINARY_DIR}/fixedtext.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${PROJECT_BINARY_DIR}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES LICENSE DESTINATION "${CMAKE_INSTALL_DOCDIR}" RENAME copyright)
