# Builds fixedtext twice, from two copies of the source in folders of
# different names and depths, one with spaces in its path, into build
# folders of different names, and fails unless both installed binaries, and
# both .deb packages made with the same SOURCE_DATE_EPOCH, are identical
# byte for byte. BUILD_TYPE is the configuration, which a multi-config
# generator builds in a folder of its own. Both are built with the flags of
# the build under test, a packager's (-g, link-time optimisation) too,
# whatever the environment of the test.
#
# Run with cmake -P, given SOURCE_DIR, WORK_DIR, GENERATOR, TOOLCHAIN (empty
# for a native build), ARCH (FIXEDTEXT_ARCH, which the Linux toolchain file
# reads; empty but for Linux), CXX, CXX_FLAGS and LINKER_FLAGS
# (CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS), BUILD_TYPE, STATIC, LIBC and
# CPACK.
# PROGRAM is the installed program's file name, fixedtext unless given; a
# build that makes no .deb (WASI) gives it and no CPACK.

if(NOT PROGRAM)
  set(PROGRAM fixedtext)
endif()

# The files of the source, as the source tarball takes them: not this build
# folder nor any other, wherever and however named.
include("${SOURCE_DIR}/cmake/SourceFiles.cmake")
fixedtext_source_files(source_files "${SOURCE_DIR}")

function(build_copy source build)
  foreach(file IN LISTS source_files)
    cmake_path(GET file PARENT_PATH folder)
    file(COPY "${SOURCE_DIR}/${file}" DESTINATION "${source}/${folder}")
  endforeach()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${source}" -B "${build}" -G "${GENERATOR}"
            "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" "-DFIXEDTEXT_ARCH=${ARCH}"
            "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
            "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}" "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}"
            "-DFIXEDTEXT_STATIC=${STATIC}" "-DFIXEDTEXT_LIBC=${LIBC}" -DBUILD_TESTING=OFF
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}" --config "${BUILD_TYPE}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${build}" --config "${BUILD_TYPE}"
                          --prefix "${build}/installed" --component program
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  if(CPACK)
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=1766188800
              "${CPACK}" -G DEB -C "${BUILD_TYPE}" --config "${build}/CPackConfig.cmake" -B "${build}/package"
      OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
endfunction()

function(expect_identical a b)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${a}" "${b}" RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "not reproducible: ${a} and ${b} differ")
  endif()
  message(STATUS "identical: ${a} and ${b}")
endfunction()

set(one "${WORK_DIR}/one/build")
set(two "${WORK_DIR}/second tree/source copy/out of tree/build two")
file(REMOVE_RECURSE "${WORK_DIR}")
build_copy("${WORK_DIR}/one/src" "${one}")
build_copy("${WORK_DIR}/second tree/source copy" "${two}")

expect_identical("${one}/installed/bin/${PROGRAM}" "${two}/installed/bin/${PROGRAM}")
if(NOT CPACK)
  return()
endif()
file(GLOB debs RELATIVE "${one}/package" "${one}/package/*.deb")
if(NOT debs)
  message(FATAL_ERROR "cpack made no .deb in ${one}/package")
endif()
expect_identical("${one}/package/${debs}" "${two}/package/${debs}")
