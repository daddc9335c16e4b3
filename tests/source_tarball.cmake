# Unpacks the source tarball into an empty folder, builds it there with the
# default preset, and fails unless the program, stripped, is the one in the
# Debian package byte for byte.
#
# Run with cmake -P, given TARBALL, DEB (the amd64 package), STRIP and
# WORK_DIR, a folder of its own.

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/unpacked" "${WORK_DIR}/deb")
file(ARCHIVE_EXTRACT INPUT "${TARBALL}" DESTINATION "${WORK_DIR}/unpacked")
file(GLOB source "${WORK_DIR}/unpacked/*")
get_filename_component(top "${TARBALL}" NAME_WLE)
get_filename_component(top "${top}" NAME_WLE)
if(NOT source STREQUAL "${WORK_DIR}/unpacked/${top}")
  message(FATAL_ERROR "${TARBALL} holds ${source}, not the one folder ${top}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --preset default WORKING_DIRECTORY "${source}"
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${CMAKE_COMMAND}" --build --preset default WORKING_DIRECTORY "${source}"
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${STRIP}" -o "${WORK_DIR}/fixedtext" "${source}/build/default/fixedtext"
  COMMAND_ERROR_IS_FATAL ANY)

# A .deb is an ar archive holding the files in data.tar.*.
file(ARCHIVE_EXTRACT INPUT "${DEB}" DESTINATION "${WORK_DIR}/deb")
file(GLOB data "${WORK_DIR}/deb/data.tar.*")
file(ARCHIVE_EXTRACT INPUT "${data}" DESTINATION "${WORK_DIR}/deb" PATTERNS ./usr/bin/fixedtext)
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
  "${WORK_DIR}/fixedtext" "${WORK_DIR}/deb/usr/bin/fixedtext" RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "the program built from ${top}.tar.gz, stripped, differs from the one in ${DEB}")
endif()
message(STATUS "built from ${top}.tar.gz and stripped: the program in ${DEB}, byte for byte")
