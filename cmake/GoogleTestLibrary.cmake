# GoogleTest's library, GTest::gtest, for the target: Debian's build for a
# native build. A cross build compiles it from the sources Debian ships
# (googletest), for the target. Without it configure stops rather than
# leave the suite out: a build without tests is asked for by name.

if(TARGET GTest::gtest)
  return()
endif()

if(CMAKE_CROSSCOMPILING)
  find_path(FIXEDTEXT_GOOGLETEST_SOURCE_DIR NAMES googletest/CMakeLists.txt
    PATHS /usr/src/googletest NO_CMAKE_FIND_ROOT_PATH
    DOC "GoogleTest's sources, for a cross build (Debian: googletest)")
  if(NOT FIXEDTEXT_GOOGLETEST_SOURCE_DIR)
    message(FATAL_ERROR "fixedtext: the tests of a cross build need GoogleTest's sources (Debian: googletest); "
      "install them, or configure with -DBUILD_TESTING=OFF")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${FIXEDTEXT_GOOGLETEST_SOURCE_DIR}" googletest EXCLUDE_FROM_ALL SYSTEM)
  # Not our code: its warnings are not ours to fix. It defines GTest::gtest
  # and GTest::gtest_main itself.
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
else()
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    message(FATAL_ERROR "fixedtext: the tests need GoogleTest (Debian: libgtest-dev); "
      "install it, or configure with -DBUILD_TESTING=OFF")
  endif()
endif()
