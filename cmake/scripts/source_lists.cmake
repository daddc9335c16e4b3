# Writes the files of the source, as cmake/SourceFiles.cmake lists them,
# for the source tarball: their names to MANIFEST, one a line, and to
# TAR_LIST what tar takes from SOURCE_DIR: ".", then each folder and file
# as ./NAME, a folder before what it holds.
#
# Run with cmake -P, given SOURCE_DIR, EXCLUDE (build folders to leave out),
# MANIFEST and TAR_LIST; FIXEDTEXT_GIT, if given, is the git it runs.

cmake_minimum_required(VERSION 3.25)
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/..")
include(SourceFiles)

foreach(input IN ITEMS SOURCE_DIR MANIFEST TAR_LIST)
  if(NOT ${input})
    message(FATAL_ERROR "source_lists.cmake needs ${input}")
  endif()
endforeach()
fixedtext_source_files(files "${SOURCE_DIR}" ${EXCLUDE})
list(JOIN files "\n" manifest)
file(WRITE "${MANIFEST}" "${manifest}\n")
set(names "")
foreach(file IN LISTS files)
  list(APPEND names "./${file}")
  cmake_path(GET file PARENT_PATH folder)
  while(NOT folder STREQUAL "")
    list(APPEND names "./${folder}")
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(JOIN names "\n" names)
file(WRITE "${TAR_LIST}" ".\n${names}\n")
