# The compile options that the program and its test suites share, as the
# interface target fixedtext_options: C++17, the warnings, and with
# FIXEDTEXT_SANITIZE the sanitizers. The whole build and tests/suite,
# configured alone, both include it; the whole build defines it once.

include_guard(GLOBAL)

option(FIXEDTEXT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer (links dynamically)" OFF)

add_library(fixedtext_options INTERFACE)
target_compile_features(fixedtext_options INTERFACE cxx_std_17)
target_compile_options(fixedtext_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wformat=2>
  $<$<CXX_COMPILER_ID:MSVC>:/W4>)
if(FIXEDTEXT_SANITIZE)
  set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(fixedtext_options INTERFACE ${sanitizer_flags})
  target_link_options(fixedtext_options INTERFACE ${sanitizer_flags})
endif()
