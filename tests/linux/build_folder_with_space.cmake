# A build folder whose path holds a space, in which rpmbuild cannot work:
# configure says so and leaves out the RPM, cpack still makes the Debian
# package and the tarball, and the release, which promises RPMs, stops at
# configure with the reason rather than part-way through.
#
# Run with cmake -P, given SOURCE_DIR, WORK_DIR, GENERATOR, CXX, BUILD_TYPE
# and CPACK.

set(build "${WORK_DIR}/build with space")
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${build}" -G "${GENERATOR}"
          "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}" -DBUILD_TESTING=OFF
  OUTPUT_VARIABLE configured COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "[ \n]+" " " configured "${configured}")
if(NOT configured MATCHES "rpmbuild cannot work; leaving out the RPM")
  message(FATAL_ERROR "configure in '${build}' did not say that it leaves out the RPM:\n${configured}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}" --config "${BUILD_TYPE}"
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND "${CPACK}" -C "${BUILD_TYPE}" --config "${build}/CPackConfig.cmake" -B "${build}/packages"
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB debs "${build}/packages/*.deb")
file(GLOB tarballs "${build}/packages/*.tar.gz")
file(GLOB rpms "${build}/packages/*.rpm")
if(NOT debs OR NOT tarballs OR rpms)
  file(GLOB all RELATIVE "${build}/packages" "${build}/packages/*")
  message(FATAL_ERROR "cpack in '${build}' made ${all}: not one .deb and a tarball without an RPM")
endif()
message(STATUS "in '${build}': no RPM, and the .deb and the tarball made")

set(release "${WORK_DIR}/release with space")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${release}" -G "${GENERATOR}"
          "-DCMAKE_CXX_COMPILER=${CXX}" -DFIXEDTEXT_RELEASE=ON -DBUILD_TESTING=OFF
  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE error)
string(REGEX REPLACE "[ \n]+" " " error "${error}")
if(NOT failed OR NOT error MATCHES "the release makes RPMs, and rpmbuild cannot work")
  message(FATAL_ERROR "the release configured in '${release}' did not stop for the space:\n${error}")
endif()
message(STATUS "in '${release}': the release stops at configure, saying why")
