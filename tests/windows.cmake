# The tests of a Windows build: a suite that starts fixedtext.exe as a
# Windows caller would, a check of the DLLs it needs and its hardening, and
# a check of what the ZIP holds.
# Cross-built, they run under Wine, in a prefix of their own that a fixture
# prepares first: the first run in a new prefix creates it and says so.

if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(STATUS "fixedtext: no emulator found to run Windows programs (Debian: wine64); leaving out the Windows suite")
else()
  add_executable(fixedtext_windows_test windows_console_test.cpp)
  target_link_libraries(fixedtext_windows_test PRIVATE fixedtext_options GTest::gtest)
  # Needs no DLL of the toolchain's, so that it runs where the program runs.
  target_link_options(fixedtext_windows_test PRIVATE -static)
  add_dependencies(fixedtext_windows_test fixedtext)

  set(FIXEDTEXT_WINDOWS_FULL_DEVICE "Z:/dev/full" CACHE STRING
    "A full device as the Windows program sees it; Wine shows the host's root as Z:")
  add_test(NAME windows_console
    COMMAND fixedtext_windows_test "$<TARGET_FILE_NAME:fixedtext>" "${FIXEDTEXT_WINDOWS_FULL_DEVICE}"
    WORKING_DIRECTORY "$<TARGET_FILE_DIR:fixedtext>")
  set_tests_properties(windows_console PROPERTIES TIMEOUT 600)

  if(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
    set(wine_environment
      "WINEPREFIX=${CMAKE_CURRENT_BINARY_DIR}/wine"
      "WINEDEBUG=-all"
      # No offer to install Mono or Gecko: nothing here needs them.
      "WINEDLLOVERRIDES=mscoree,mshtml=")
    add_test(NAME wine_prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init)
    set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${wine_environment}" TIMEOUT 600)
    set_tests_properties(windows_console PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${wine_environment}")
  endif()
endif()

if(CMAKE_OBJDUMP)
  add_test(NAME pe_imports_and_hardening
    COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/pe_hardening.sh" "${CMAKE_OBJDUMP}" "$<TARGET_FILE:fixedtext>")
  set_tests_properties(pe_imports_and_hardening PROPERTIES TIMEOUT 60)
endif()

add_test(NAME windows_zip_contents
  COMMAND "${CMAKE_COMMAND}" "-DCPACK=${CMAKE_CPACK_COMMAND}"
          "-DCONFIG=${PROJECT_BINARY_DIR}/CPackConfig.cmake" "-DOUT=${CMAKE_CURRENT_BINARY_DIR}/zip"
          -P "${CMAKE_CURRENT_SOURCE_DIR}/zip_contents.cmake")
set_tests_properties(windows_zip_contents PROPERTIES TIMEOUT 120)
