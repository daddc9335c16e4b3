# Unpacks the source tarball into an empty folder and fails unless it holds
# exactly the files its MANIFEST names and the MANIFEST, the default preset's
# workflow passes there in full, as the README tells a user to run it, and
# the program it builds, stripped, is the one in the Debian package byte for
# byte.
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

if(NOT EXISTS "${source}/MANIFEST")
  message(FATAL_ERROR "${top}.tar.gz holds no MANIFEST")
endif()
file(STRINGS "${source}/MANIFEST" listed)
list(APPEND listed MANIFEST)
list(SORT listed)
file(GLOB_RECURSE held RELATIVE "${source}" "${source}/*")
list(SORT held)
if(NOT held STREQUAL listed)
  list(JOIN held "\n  " held)
  list(JOIN listed "\n  " listed)
  message(FATAL_ERROR "${top}.tar.gz holds\n  ${held}\nnot its MANIFEST's files\n  ${listed}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" --workflow --preset default WORKING_DIRECTORY "${source}"
  OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${log}\nthe default workflow failed in the unpacked ${top}.tar.gz")
endif()
message(STATUS "the default workflow passed in the unpacked ${top}.tar.gz")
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
