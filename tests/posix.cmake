# The tests of a Linux build: the suite that runs the program as a caller
# would, the ELF check, and, for a build that could ship, reproducibility
# and the packages' linters. A cross build runs the suite, and the program
# it starts, under the emulator.

# strace shows how many writes carry the text; without it that test is skipped.
find_program(STRACE_EXECUTABLE strace)
set(strace "")
if(STRACE_EXECUTABLE)
  set(strace "${STRACE_EXECUTABLE}")
endif()
set(launcher "")
foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
  string(APPEND launcher "\"${word}\", ")
endforeach()
file(GENERATE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/program_under_test.h" CONTENT
"// Written by CMake: the program under test and how to start it.
#define FIXEDTEXT_PROGRAM \"$<TARGET_FILE:fixedtext>\"
#define FIXEDTEXT_LAUNCHER {${launcher}}
#define FIXEDTEXT_STRACE \"${strace}\"
")

add_executable(fixedtext_test fixedtext_test.cpp)
target_include_directories(fixedtext_test PRIVATE "${CMAKE_CURRENT_BINARY_DIR}")
target_link_libraries(fixedtext_test PRIVATE fixedtext_options GTest::gtest_main)
add_dependencies(fixedtext_test fixedtext)
gtest_discover_tests(fixedtext_test NO_PRETTY_VALUES)

if(CMAKE_READELF)
  add_test(NAME elf_hardening
    COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/elf_hardening.sh"
            "${CMAKE_READELF}" "$<TARGET_FILE:fixedtext>" "${FIXEDTEXT_LINKAGE}"
            "${FIXEDTEXT_C_LIBRARY}" "${FIXEDTEXT_PACKED_RELOCATIONS}")
endif()

# The remaining tests build again from copies of the source or package the
# build, which only makes sense for a build that could ship.
if(FIXEDTEXT_SANITIZE)
  return()
endif()

add_test(NAME reproducible_build
  COMMAND "${CMAKE_COMMAND}"
          "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
          "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/reproducible"
          "-DGENERATOR=${CMAKE_GENERATOR}"
          "-DTOOLCHAIN=${CMAKE_TOOLCHAIN_FILE}"
          "-DCXX=${CMAKE_CXX_COMPILER}"
          "-DBUILD_TYPE=$<CONFIG>"
          "-DSTATIC=${FIXEDTEXT_STATIC}"
          "-DLIBC=${FIXEDTEXT_LIBC}"
          "-DCPACK=${CMAKE_CPACK_COMMAND}"
          -P "${CMAKE_CURRENT_SOURCE_DIR}/reproducible_build.cmake")

find_program(LINTIAN_EXECUTABLE lintian)
if(LINTIAN_EXECUTABLE)
  add_test(NAME debian_package_lintian_clean
    COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/package_lint.sh" DEB
            "${CMAKE_CPACK_COMMAND}" "${PROJECT_BINARY_DIR}/CPackConfig.cmake"
            "${CMAKE_CURRENT_BINARY_DIR}/lintian"
            "${LINTIAN_EXECUTABLE}" --display-info --fail-on error,warning)
endif()

find_program(RPMLINT_EXECUTABLE rpmlint)
if(RPMLINT_EXECUTABLE AND FIXEDTEXT_RPM_PACKAGE)
  add_test(NAME rpm_package_rpmlint_clean
    COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/package_lint.sh" RPM
            "${CMAKE_CPACK_COMMAND}" "${PROJECT_BINARY_DIR}/CPackConfig.cmake"
            "${CMAKE_CURRENT_BINARY_DIR}/rpmlint"
            "${RPMLINT_EXECUTABLE}" -c "${PROJECT_SOURCE_DIR}/rpmlint.toml")
endif()
