# Configure where GoogleTest cannot be found: with the tests, it stops with
# the one message that names the package and the switch, and no other
# error; with -DBUILD_TESTING=OFF, it configures, needing no GoogleTest.
#
# Run with cmake -P, given SOURCE_DIR, WORK_DIR, GENERATOR, CXX and
# BUILD_TYPE.

set(message "fixedtext: the tests need GoogleTest (Debian: libgtest-dev); install it, or configure with -DBUILD_TESTING=OFF")
file(REMOVE_RECURSE "${WORK_DIR}")
set(configure "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}"
  "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)

execute_process(COMMAND ${configure} -B "${WORK_DIR}/tests"
  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE error)
# CMake wraps an error's text at 80 columns.
string(REGEX REPLACE "[ \n]+" " " joined "${error}")
string(FIND "${joined}" "(message): ${message} " at)
string(REGEX MATCHALL "CMake Error" errors "${error}")
list(LENGTH errors errors)
if(NOT failed OR at EQUAL -1 OR NOT errors EQUAL 1)
  message(FATAL_ERROR "configure without GoogleTest did not stop with the one message\n  ${message}\n"
    "but said:\n${error}")
endif()
message(STATUS "with the tests, configure stops: ${message}")

execute_process(COMMAND ${configure} -B "${WORK_DIR}/without_tests" -DBUILD_TESTING=OFF
  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE error)
if(failed)
  message(FATAL_ERROR "configure without GoogleTest and with -DBUILD_TESTING=OFF failed:\n${error}")
endif()
message(STATUS "with -DBUILD_TESTING=OFF, configure needs no GoogleTest")
