# Writes OUTPUT, which CTest includes (TEST_INCLUDE_FILES) in a build made
# in a chroot (cmake/Chroot.cmake): a test for each of the chroot's build
# in BUILD_DIR, of the same name, which runs it there, alone, with CTest,
# RUN being the command that runs a command in the chroot. Each keeps the
# properties by which this CTest orders and picks the tests (fixtures,
# dependencies, locks, labels, processors); the timeout is the chroot's
# own, with a margin for the CTest there. A test skipped there is skipped
# here.
#
# Run with cmake -P, given RUN, BUILD_DIR, CONFIG (the configuration, or
# empty) and OUTPUT.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../JsonArrays.cmake")

set(config "")
if(CONFIG)
  set(config -C "${CONFIG}")
endif()
execute_process(COMMAND ${RUN} ctest --test-dir "${BUILD_DIR}" ${config} --show-only=json-v1
  OUTPUT_VARIABLE json RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the tests of the chroot's build in ${BUILD_DIR} cannot be listed")
endif()

# A value as CTest's script reads it: in brackets, which hold anything but
# their own closing.
function(bracketed value out)
  if(value MATCHES "]==]")
    message(FATAL_ERROR "a test's name or property holds ]==]: ${value}")
  endif()
  set(${out} "[==[${value}]==]" PARENT_SCOPE)
endfunction()

set(kept FIXTURES_SETUP FIXTURES_CLEANUP FIXTURES_REQUIRED DEPENDS RESOURCE_LOCK RUN_SERIAL LABELS PROCESSORS)
set(text "")
string(JSON count LENGTH "${json}" tests)
fixedtext_json_indices(tests "${json}" tests)
foreach(i IN LISTS tests)
  string(JSON name GET "${json}" tests ${i} name)
  string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" pattern "${name}")
  set(command ${RUN} ctest --test-dir "${BUILD_DIR}" ${config} --tests-regex "^${pattern}$"
    --fixture-exclude-any ".*" --output-on-failure --no-tests=error)
  set(words "")
  foreach(word IN LISTS command)
    bracketed("${word}" word)
    string(APPEND words " ${word}")
  endforeach()
  bracketed("${name}" quoted)
  string(APPEND text "add_test(${quoted}${words})\n")
  set(properties "SKIP_REGULAR_EXPRESSION [==[\\*\\*\\*(Skipped|Not Run \\(Disabled\\))]==]")
  # CTest's own timeout where a test has none.
  set(timeout 1800)
  fixedtext_json_indices(properties_of_test "${json}" tests ${i} properties)
  foreach(j IN LISTS properties_of_test)
    string(JSON property GET "${json}" tests ${i} properties ${j} name)
    string(JSON type TYPE "${json}" tests ${i} properties ${j} value)
    set(value "")
    if(type STREQUAL "ARRAY")
      fixedtext_json_indices(items "${json}" tests ${i} properties ${j} value)
      foreach(k IN LISTS items)
        string(JSON item GET "${json}" tests ${i} properties ${j} value ${k})
        list(APPEND value "${item}")
      endforeach()
    else()
      string(JSON value GET "${json}" tests ${i} properties ${j} value)
    endif()
    if(property STREQUAL "TIMEOUT")
      string(REGEX REPLACE "\\..*" "" value "${value}")
      math(EXPR timeout "${value} + 300")
    elseif(property IN_LIST kept)
      bracketed("${value}" value)
      string(APPEND properties " ${property} ${value}")
    endif()
  endforeach()
  string(APPEND text "set_tests_properties(${quoted} PROPERTIES ${properties} TIMEOUT ${timeout})\n")
endforeach()
file(WRITE "${OUTPUT}" "${text}")
message(STATUS "fixedtext: ${count} tests of the chroot's build, each run there")
