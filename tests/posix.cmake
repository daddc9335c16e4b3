# The tests of a Linux build: the suite that runs the program as a caller
# would, the ELF check, and, for a build that could ship, reproducibility
# and the packages' linters. A cross build runs the suite, and the program
# it starts, under the emulator.

# strace counts the writes that carry the text. It is one of the suite's
# prerequisites: without it, the test that counts them fails and says why.
find_program(STRACE_EXECUTABLE strace DOC "strace, which counts the program's writes (Debian: strace)")
set(strace "")
if(STRACE_EXECUTABLE)
  set(strace "${STRACE_EXECUTABLE}")
else()
  message(STATUS "fixedtext: strace not found (Debian: strace); the one-write test will fail")
endif()

if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(STATUS "fixedtext: no emulator found to run ${CMAKE_SYSTEM_PROCESSOR} programs (Debian: qemu-user); leaving out the suite")
else()
  # How the suite starts the program: through the emulator of a cross
  # build, if any, and the program of the configuration under test, which
  # is why the tests are listed when they run, once per configuration.
  set(program_command ${CMAKE_CROSSCOMPILING_EMULATOR} "$<TARGET_FILE:fixedtext>")
  add_executable(fixedtext_test fixedtext_test.cpp)
  target_link_libraries(fixedtext_test PRIVATE fixedtext_options GTest::gtest)
  add_dependencies(fixedtext_test fixedtext)

  # The failure of every system call the program makes, injected by strace
  # at each use in turn. It needs to know the program's C library: the
  # messages it gives and the calls its start-up makes before main. A probe
  # linked as the program is tells both. Left out where strace would see
  # other calls than the program's, and other messages: under an emulator,
  # which makes calls of its own for the program's, and under the
  # sanitizers, whose start-up makes many and which report in their own
  # words. (The Windows and WASI suites are elsewhere.)
  set(fault_injection "")
  set(no_fault_injection "")
  if(CMAKE_CROSSCOMPILING OR FIXEDTEXT_SANITIZE)
    set(under "with the sanitizers")
    if(CMAKE_CROSSCOMPILING)
      set(under "under an emulator")
    endif()
    message(STATUS "fixedtext: ${under}, the suite leaves out the injected failures of system calls")
    set(no_fault_injection TEST_FILTER "-EveryCall/*")
  else()
    # Linked as the program is: with what cmake/Linkage.cmake gives it.
    add_executable(fixedtext_libc_probe libc_probe.cpp)
    foreach(property IN ITEMS COMPILE_OPTIONS INCLUDE_DIRECTORIES CXX_EXTENSIONS POSITION_INDEPENDENT_CODE
                              LINK_OPTIONS LINK_LIBRARIES)
      get_target_property(value fixedtext ${property})
      if(NOT value STREQUAL "value-NOTFOUND")
        set_property(TARGET fixedtext_libc_probe PROPERTY ${property} "${value}")
      endif()
    endforeach()
    add_dependencies(fixedtext_test fixedtext_libc_probe)
    set(fault_injection "--libc-probe=$<TARGET_FILE:fixedtext_libc_probe>")
  endif()

  gtest_discover_tests(fixedtext_test NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST
    ${no_fault_injection}
    EXTRA_ARGS "--strace=${strace}" ${fault_injection} -- ${program_command}
    PROPERTIES TIMEOUT 60)
endif()

if(CMAKE_READELF)
  add_test(NAME elf_hardening
    COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/elf_hardening.sh"
            "${CMAKE_READELF}" "$<TARGET_FILE:fixedtext>" "${FIXEDTEXT_LINKAGE}"
            "${FIXEDTEXT_C_LIBRARY}" "${FIXEDTEXT_PACKED_RELOCATIONS}")
  set_tests_properties(elf_hardening PROPERTIES TIMEOUT 60)
endif()

# The remaining tests build again from copies of the source or package the
# build, which only makes sense for a build that could ship.
if(FIXEDTEXT_SANITIZE)
  return()
endif()

fixedtext_add_reproducible_build_test("-DCPACK=${CMAKE_CPACK_COMMAND}")

# The linters check the packages of the configuration under test, which a
# fixture makes once for all of them (see package_lint.sh).
set(packages "${CMAKE_CURRENT_BINARY_DIR}/packages/$<CONFIG>")
set(linted "")

find_program(LINTIAN_EXECUTABLE lintian)
if(LINTIAN_EXECUTABLE)
  add_test(NAME debian_package_lintian_clean
    COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/package_lint.sh" DEB "${packages}"
            "${LINTIAN_EXECUTABLE}" --display-info --fail-on error,warning)
  set_tests_properties(debian_package_lintian_clean PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED linux_packages)
  list(APPEND linted DEB)
endif()

find_program(RPMLINT_EXECUTABLE rpmlint)
if(RPMLINT_EXECUTABLE AND FIXEDTEXT_RPM_PACKAGE)
  add_test(NAME rpm_package_rpmlint_clean
    COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/package_lint.sh" RPM "${packages}"
            "${RPMLINT_EXECUTABLE}" -c "${PROJECT_SOURCE_DIR}/rpmlint.toml")
  set_tests_properties(rpm_package_rpmlint_clean PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED linux_packages)
  list(APPEND linted RPM)
endif()

if(linted)
  add_test(NAME linux_packages
    COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/package_lint.sh" make
            "${CMAKE_CPACK_COMMAND}" "${PROJECT_BINARY_DIR}/CPackConfig.cmake" "$<CONFIG>" "${packages}"
            ${linted})
  set_tests_properties(linux_packages PROPERTIES TIMEOUT 300 FIXTURES_SETUP linux_packages)
endif()
