# The tests of a WASI build: fixedtext.wasm under two WASI runtimes, Node.js's
# own (node:wasi) and wasmer-js (@wasmer/wasi from npm), a check of the
# module itself, and reproducibility. The suite cannot be WebAssembly: it
# needs fork, terminals and signals. So it is built for this machine, and
# starts the module through a small runner script for each runtime.

# The module is shipped as built: the same bytes from any folder.
fixedtext_add_reproducible_build_test("-DPROGRAM=$<TARGET_FILE_NAME:fixedtext>")

find_program(FIXEDTEXT_NODE node DOC "Node.js, which runs the WASI module in the tests (Debian: nodejs)")
if(NOT FIXEDTEXT_NODE)
  message(STATUS "fixedtext: node not found (Debian: nodejs); leaving out the tests of the WASI module")
  return()
endif()

add_test(NAME wasm_module_imports_and_size
  COMMAND "${FIXEDTEXT_NODE}" "${CMAKE_CURRENT_SOURCE_DIR}/wasm_module.mjs" "$<TARGET_FILE:fixedtext>" 32768)
set_tests_properties(wasm_module_imports_and_size PROPERTIES TIMEOUT 60)

# The suite comes from a build of this source tree with this machine's
# compiler, under this build folder, that builds nothing else. It is built
# every time, as an external project does not see the suite's source change.
find_program(FIXEDTEXT_HOST_CXX NAMES g++ c++ clang++ DOC "This machine's C++ compiler, which builds the suite")
if(NOT FIXEDTEXT_HOST_CXX)
  message(FATAL_ERROR "no C++ compiler for this machine to build the test suite with (Debian: g++)")
endif()
set(host_build "${CMAKE_CURRENT_BINARY_DIR}/host")
set(suite "${host_build}/tests/fixedtext_test")
get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(multi_config)
  set(suite "${host_build}/tests/Release/fixedtext_test")
endif()
include(ExternalProject)
ExternalProject_Add(fixedtext_host_suite_build
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${host_build}"
  CMAKE_ARGS "-DCMAKE_CXX_COMPILER=${FIXEDTEXT_HOST_CXX}" -DCMAKE_BUILD_TYPE=Release
             "-DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}"
  BUILD_COMMAND "${CMAKE_COMMAND}" --build "${host_build}" --config Release --target fixedtext_test
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")
add_executable(fixedtext_host_suite IMPORTED)
set_target_properties(fixedtext_host_suite PROPERTIES IMPORTED_LOCATION "${suite}")

# What each runtime is tested for. Left out under both: the count of write
# calls, which would count the runtime's calls, not the module's, and for
# the same reason the failures injected into each system call.
set(not_for_wasi "Output/OneWrite.*:EveryCall/*")
# Node's WASI passes the standard streams through, a terminal too. Left
# out: a closed standard output, which Node.js opens on /dev/null before
# the module runs, so that it writes there with status 0, as under Wine;
# and a reader gone with SIGPIPE at its default, as WASI has no signals and
# Node.js ignores SIGPIPE: the module gets the error and reports it, which
# the case with SIGPIPE ignored checks.
set(not_for_node
  "Output/WriteError.IsNeverSuccess/StdoutClosed"
  "Output/WriteError.IsNeverSuccess/ReaderGoneSigpipeDefault"
  "Output/LostReport.StillExitsOne/ClosedStderr*")
list(JOIN not_for_node ":" not_for_node)
# Each run starts a whole Node.js, some 50 MB and a tenth of a second of
# processor time: 300 at once take half a minute on two busy cores.
set(runtime_limit --time-limit=120)
gtest_discover_tests(fixedtext_host_suite NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST
  TEST_PREFIX "node_wasi."
  TEST_FILTER "-${not_for_wasi}:${not_for_node}"
  EXTRA_ARGS ${runtime_limit} -- "${FIXEDTEXT_NODE}" "${CMAKE_CURRENT_SOURCE_DIR}/wasi_node.mjs" "$<TARGET_FILE:fixedtext>"
  PROPERTIES TIMEOUT 300)
message(STATUS "fixedtext: under Node's WASI, the suite leaves out the write count, the injected failures, "
  "a closed standard output and SIGPIPE, which are the runtime's (see tests/wasi.cmake)")

# wasmer-js keeps the module's standard streams in memory, and its runner
# writes them out afterwards. So only the text, the arguments and the
# environment are tested under it: where the text goes, and whether writing
# it fails, is the runner's doing, not the module's.
# npm installs it from its registry, the one thing in the tests that needs
# the network. Where npm cannot reach it, the tests under wasmer-js are
# skipped, but not under CI=true (wasmer_js.sh).
add_test(NAME wasmer_js_offline
  COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/wasmer_js_offline.sh" "${CMAKE_CURRENT_SOURCE_DIR}/wasmer_js.sh"
          "${CMAKE_CURRENT_BINARY_DIR}/wasmer_js_offline")
set_tests_properties(wasmer_js_offline PROPERTIES TIMEOUT 60)
find_program(FIXEDTEXT_NPM npm DOC "npm, which installs @wasmer/wasi for the tests (Debian: npm)")
if(NOT FIXEDTEXT_NPM)
  message(STATUS "fixedtext: npm not found (Debian: npm); leaving out the tests under wasmer-js")
  return()
endif()
# npm ci installs package-lock.json's packages into a folder under the build
# folder, with its cache there too; the runner is copied beside them, so
# that Node.js finds them from it.
set(npm_folder "${CMAKE_CURRENT_BINARY_DIR}/npm")
foreach(file IN ITEMS package.json package-lock.json wasi_wasmer.mjs)
  configure_file("${file}" "${npm_folder}/${file}" COPYONLY)
endforeach()
# A registry that never answers gives up within a minute for each of two
# tries, not npm's five minutes for each of three: inside the time limit.
set(wasmer_js sh "${CMAKE_CURRENT_SOURCE_DIR}/wasmer_js.sh")
add_test(NAME wasmer_js_install
  COMMAND ${wasmer_js} install "${npm_folder}"
          "${FIXEDTEXT_NPM}" ci --cache "${npm_folder}/cache" --prefer-offline
          --fetch-timeout=60000 --fetch-retries=1 --no-audit --no-fund --no-update-notifier)
set_tests_properties(wasmer_js_install PROPERTIES FIXTURES_SETUP wasmer_js TIMEOUT 600 SKIP_RETURN_CODE 77)
# The same suite, started through wasmer_js.sh, which skips each test where
# wasmer-js could not be installed.
add_executable(fixedtext_host_suite_wasmer_js IMPORTED)
set_target_properties(fixedtext_host_suite_wasmer_js PROPERTIES
  IMPORTED_LOCATION "${suite}" CROSSCOMPILING_EMULATOR "${wasmer_js};run;${npm_folder}")
gtest_discover_tests(fixedtext_host_suite_wasmer_js NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST
  TEST_PREFIX "wasmer_js."
  TEST_FILTER "Output/Succeeds.*:Arguments/Succeeds.*:Environment/Succeeds.*-Output/Succeeds.*/Terminal"
  EXTRA_ARGS ${runtime_limit} -- "${FIXEDTEXT_NODE}" "${npm_folder}/wasi_wasmer.mjs" "$<TARGET_FILE:fixedtext>"
  PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED wasmer_js SKIP_RETURN_CODE 77)
message(STATUS "fixedtext: under wasmer-js, the suite checks the text, the arguments and the environment; "
  "it needs npm's registry once per build folder, and is skipped where npm cannot reach it, except under CI=true")
