# fixedtext_expected_output(TARGET): gives TARGET the header
# expected_output.h, which defines FIXEDTEXT_EXPECTED_OUTPUT as a string
# literal of the bytes of tests/expected_output, the text that the tests
# expect the program to write. Embedded, not read when the tests run, as
# a suite under Wine or an emulator sees this machine's files by other paths.

include_guard(GLOBAL)

set(FIXEDTEXT_EXPECTED_OUTPUT_FILE "${CMAKE_CURRENT_LIST_DIR}/../tests/expected_output")
file(REAL_PATH "${FIXEDTEXT_EXPECTED_OUTPUT_FILE}" FIXEDTEXT_EXPECTED_OUTPUT_FILE)

function(fixedtext_expected_output target)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${FIXEDTEXT_EXPECTED_OUTPUT_FILE}")
  file(READ "${FIXEDTEXT_EXPECTED_OUTPUT_FILE}" bytes HEX)
  # Every byte escaped, so that no escape runs on into the next byte.
  string(REGEX REPLACE "(..)" "\\\\x\\1" literal "${bytes}")
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}_expected_output")
  file(CONFIGURE OUTPUT "${folder}/expected_output.h" CONTENT
    "// Made by cmake/ExpectedOutput.cmake from tests/expected_output.\n#define FIXEDTEXT_EXPECTED_OUTPUT \"${literal}\"\n")
  target_include_directories(${target} PRIVATE "${folder}")
endfunction()
