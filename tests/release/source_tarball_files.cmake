# Makes the source tarball, with the release's own target, from a clone of
# the source beside stray files: files git does not track, an ignored one
# and a build folder of another name. Fails unless the tarball holds the
# tracked files and their MANIFEST alone, unless the same tarball comes
# again from it unpacked, strays added, and from the tree without git or
# MANIFEST, and unless a tracked file missing from the disk, or git
# failing, stops the tarball with the reason.
#
# Run with cmake -P, given SOURCE_DIR (a git checkout), GIT, GENERATOR,
# CXX, VERSION and WORK_DIR, a folder of its own.

set(top "fixedtext-${VERSION}")
set(checkout "${WORK_DIR}/checkout")
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND "${GIT}" clone --quiet "${SOURCE_DIR}" "${checkout}" COMMAND_ERROR_IS_FATAL ANY)
# The tree under test is the source as it is, not as last committed: its
# tracked files as they are on disk, tracked in the clone too.
execute_process(COMMAND "${GIT}" ls-files WORKING_DIRECTORY "${SOURCE_DIR}"
  OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "\n$" "" listed "${listed}")
string(REPLACE "\n" ";" listed "${listed}")
file(GLOB entries LIST_DIRECTORIES true "${checkout}/*")
list(REMOVE_ITEM entries "${checkout}/.git")
file(REMOVE_RECURSE ${entries})
foreach(file IN LISTS listed)
  cmake_path(GET file PARENT_PATH folder)
  file(COPY "${SOURCE_DIR}/${file}" DESTINATION "${checkout}/${folder}")
endforeach()
execute_process(COMMAND "${GIT}" add --all WORKING_DIRECTORY "${checkout}" COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE tracked LIST_DIRECTORIES false RELATIVE "${checkout}" "${checkout}/*")
list(FILTER tracked EXCLUDE REGEX "^\\.git/")
list(SORT tracked)

# TREE: configures the release in TREE/build/release, or FOLDER under TREE,
# with the settings given.
function(configure tree)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" FOLDER "")
  if(NOT arg_FOLDER)
    set(arg_FOLDER build/release)
  endif()
  set(build "${tree}/${arg_FOLDER}" PARENT_SCOPE)
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${tree}" -B "${tree}/${arg_FOLDER}" -G "${GENERATOR}"
                          "-DCMAKE_CXX_COMPILER=${CXX}" -DFIXEDTEXT_RELEASE=ON -DBUILD_TESTING=OFF
                          ${arg_UNPARSED_ARGUMENTS}
    OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${log}\nthe release would not configure in ${tree}")
  endif()
endfunction()

# BUILD: makes the source tarball there; sets status and log.
function(make_tarball build)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}" --target release_source
    OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
  set(status "${status}" PARENT_SCOPE)
  set(log "${log}" PARENT_SCOPE)
endfunction()

# BUILD WHAT: makes the source tarball there and fails unless it is the
# tarball made first.
function(expect_same_tarball build what)
  make_tarball("${build}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${log}\nno source tarball from ${what}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
    "${WORK_DIR}/${top}.tar.gz" "${build}/source/${top}.tar.gz" RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "the source tarball from ${what} differs from the one from the checkout")
  endif()
  message(STATUS "${what}: the same source tarball, byte for byte")
endfunction()

# BUILD WHAT PATTERN: fails unless making the tarball there fails, saying PATTERN.
function(expect_failure build what pattern)
  make_tarball("${build}")
  # CMake wraps the lines of its messages.
  string(REGEX REPLACE "[ \n]+" " " said "${log}")
  if(status EQUAL 0 OR NOT said MATCHES "${pattern}")
    message(FATAL_ERROR "${log}\n${what}: the source tarball was made, or its failure "
      "did not say \"${pattern}\" (status ${status})")
  endif()
  message(STATUS "${what}: no source tarball, and the reason given")
endfunction()

# In the checkout, strays of every kind.
file(WRITE "${checkout}/notes.txt" "not for the tarball\n")
file(WRITE "${checkout}/.README.md.swp" "an editor's file\n")
file(WRITE "${checkout}/build/ignored.txt" "under a folder git ignores\n")
file(WRITE "${checkout}/out/CMakeCache.txt" "# a build folder of another name\n")
configure("${checkout}")
make_tarball("${build}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${log}\nno source tarball from the checkout")
endif()
file(COPY_FILE "${build}/source/${top}.tar.gz" "${WORK_DIR}/${top}.tar.gz")
set(unpacked "${WORK_DIR}/unpacked")
file(ARCHIVE_EXTRACT INPUT "${WORK_DIR}/${top}.tar.gz" DESTINATION "${unpacked}")
file(GLOB_RECURSE held LIST_DIRECTORIES false RELATIVE "${unpacked}" "${unpacked}/*")
list(SORT held)
set(expected "")
foreach(file IN LISTS tracked)
  list(APPEND expected "${top}/${file}")
endforeach()
list(APPEND expected "${top}/MANIFEST")
list(SORT expected)
if(NOT held STREQUAL expected)
  list(JOIN held "\n  " held)
  list(JOIN expected "\n  " expected)
  message(FATAL_ERROR "the source tarball from the checkout holds\n  ${held}\nnot\n  ${expected}")
endif()
file(STRINGS "${unpacked}/${top}/MANIFEST" manifest)
if(NOT manifest STREQUAL tracked)
  list(JOIN manifest "\n  " manifest)
  list(JOIN tracked "\n  " tracked)
  message(FATAL_ERROR "the MANIFEST names\n  ${manifest}\nnot the tracked files\n  ${tracked}")
endif()
message(STATUS "the checkout: its tracked files and the MANIFEST, no stray file")

# A tree with neither git nor MANIFEST, beside build folders: all the rest.
set(export "${WORK_DIR}/export")
file(COPY "${unpacked}/${top}/" DESTINATION "${export}" PATTERN MANIFEST EXCLUDE)
file(WRITE "${export}/build/default/fixedtext" "a program built\n")
file(WRITE "${export}/out/CMakeCache.txt" "# a build folder of another name\n")
configure("${export}" FOLDER any-name)
expect_same_tarball("${build}" "a tree without git or MANIFEST")

# The tarball unpacked, with strays of its own.
file(WRITE "${unpacked}/${top}/notes.txt" "not for the tarball\n")
file(WRITE "${unpacked}/${top}/out/CMakeCache.txt" "# a build folder of another name\n")
configure("${unpacked}/${top}")
expect_same_tarball("${build}" "the tarball unpacked, with stray files")

# Back in the checkout: a tracked file gone, then git failing.
set(build "${checkout}/build/release")
file(RENAME "${checkout}/bench/startup" "${WORK_DIR}/startup")
expect_failure("${build}" "a tracked file gone" "does not hold: bench/startup")
file(RENAME "${WORK_DIR}/startup" "${checkout}/bench/startup")
file(RENAME "${checkout}/.git" "${WORK_DIR}/git")
file(WRITE "${checkout}/.git" "gitdir: ${WORK_DIR}/nowhere\n")
expect_failure("${build}" "a .git that git cannot read" "git cannot list the files")
file(REMOVE "${checkout}/.git")
file(RENAME "${WORK_DIR}/git" "${checkout}/.git")
configure("${checkout}" "-DFIXEDTEXT_GIT=${WORK_DIR}/no-such-git")
expect_failure("${build}" "git that does not run" "git cannot list the files")
