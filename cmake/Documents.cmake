# The man page and the documents installed beside the program. Installed
# documentation is compressed, as man and Debian expect; -n keeps the name
# and time out of the gzip header. Windows has no man, so there the manual is
# rendered to plain text (Debian: groff-base) and goes beside the program.

if(WIN32)
  find_program(GROFF_EXECUTABLE groff REQUIRED)
  set(manual "${PROJECT_BINARY_DIR}/fixedtext.txt")
  add_custom_command(OUTPUT "${manual}"
    COMMAND "${GROFF_EXECUTABLE}" -man -Tascii -P-cbou "${PROJECT_SOURCE_DIR}/fixedtext.1" > "${manual}"
    DEPENDS "${PROJECT_SOURCE_DIR}/fixedtext.1"
    COMMENT "Rendering the manual as text"
    VERBATIM)
  add_custom_target(fixedtext_docs ALL DEPENDS "${manual}")
  install(FILES "${manual}" DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  return()
endif()

find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(compressed_docs "")
foreach(doc IN ITEMS fixedtext.1 changelog)
  set(copy "${PROJECT_BINARY_DIR}/${doc}")
  add_custom_command(OUTPUT "${copy}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${PROJECT_SOURCE_DIR}/${doc}" "${copy}"
    COMMAND "${GZIP_EXECUTABLE}" -9nf "${copy}"
    DEPENDS "${PROJECT_SOURCE_DIR}/${doc}"
    COMMENT "Compressing ${doc}"
    VERBATIM)
  list(APPEND compressed_docs "${copy}.gz")
endforeach()
add_custom_target(fixedtext_docs ALL DEPENDS ${compressed_docs})

install(FILES "${PROJECT_BINARY_DIR}/fixedtext.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${PROJECT_BINARY_DIR}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES LICENSE DESTINATION "${CMAKE_INSTALL_DOCDIR}" RENAME copyright)
