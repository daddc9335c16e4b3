# Fails unless cmake/scripts/chroot_tests.cmake makes of the tests of a
# chroot's build tests of this machine's CTest that each run their own
# there, and no other: a passing one passes, a failing one fails, one
# skipped there (SKIP_RETURN_CODE, or disabled) is skipped, each through
# the command that runs in the chroot, with its words as given, a folder
# with a space too; a test that needs a fixture runs after its setup and
# alone, without the setup again; a name with a regular expression's
# characters runs that test and not one its unescaped pattern would pick;
# the properties that order and pick the tests are as there, and the
# timeout is there's with one margin for every test.
#
# The chroot's build is a small CTest project made here, and the command
# that runs there is a stand-in for chroot.sh run ROOT NAME FOLDER... --,
# which runs the command here, with the environment emptied as there, and
# notes each call in a log where each test notes that it ran.
#
# Run with cmake -P, given WORK_DIR, a folder of its own, GENERATOR, CONFIG,
# the configuration CTest runs (which a multi-config generator's tests
# need), and CTEST, this machine's ctest.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/CheckFailures.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/JsonArrays.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
set(config "")
if(CONFIG)
  set(config -C "${CONFIG}")
endif()
set(log "${WORK_DIR}/log")
set(made "${WORK_DIR}/made")

# Each case: the test's name, the shell command it runs, its properties
# (% for ;), what this machine's CTest says of it, the properties it must
# keep as the chroot's build has them, and whether its timeout is the
# chroot's own. A test that needs its fixture comes before the setup, which
# must run first; aXbc is what ^a.b+c$ would pick unescaped.
set(table [=[
needs|test -f "$2"|FIXTURES_REQUIRED made|Passed|FIXTURES_REQUIRED|
setup|: >"$2"|FIXTURES_SETUP made|Passed|FIXTURES_SETUP|
pass|exit 0|LABELS "one%two"|Passed|LABELS|
fail|exit 1||Failed||
skipped|exit 77|SKIP_RETURN_CODE 77|Skipped||
disabled|exit 1|DISABLED ON|Skipped||
timed|exit 0|TIMEOUT 42 LABELS one|Passed|LABELS|timeout
a.b+c|exit 0|TIMEOUT 420|Passed||timeout
aXbc|exit 0|RESOURCE_LOCK lock PROCESSORS 2 DEPENDS pass RUN_SERIAL ON|Passed|RESOURCE_LOCK PROCESSORS DEPENDS RUN_SERIAL|
]=])
string(REGEX MATCHALL "[^\n]+" rows "${table}")

# The chroot's build: each test notes its name in the log, then runs its
# command.
set(note [=[echo "test $0" >>"$1"; ]=])
set(inner "cmake_minimum_required(VERSION 3.25)\nproject(inner NONE)\nenable_testing()\n")
set(names "")
foreach(row IN LISTS rows)
  if(NOT row MATCHES "^([^|]+)\\|([^|]+)\\|([^|]*)\\|([^|]+)\\|([^|]*)\\|([^|]*)$")
    message(FATAL_ERROR "chroot_tests_run.cmake: not a case: ${row}")
  endif()
  set(name "${CMAKE_MATCH_1}")
  list(APPEND names "${name}")
  set(command "${CMAKE_MATCH_2}")
  set(properties "${CMAKE_MATCH_3}")
  set(result_${name} "${CMAKE_MATCH_4}")
  set(kept "${CMAKE_MATCH_5}")
  set(timeout_${name} "${CMAKE_MATCH_6}")
  string(REGEX MATCHALL "[A-Z_]+" kept_${name} "${kept}")
  string(APPEND inner "add_test(NAME [==[${name}]==] COMMAND sh -c [==[${note}${command}]==] "
    "[==[${name}]==] [==[${log}]==] [==[${made}]==])\n")
  if(properties)
    string(REPLACE "%" ";" properties "${properties}")
    string(APPEND inner "set_tests_properties([==[${name}]==] PROPERTIES ${properties})\n")
  endif()
endforeach()
list(LENGTH names count)
file(WRITE "${WORK_DIR}/inner/CMakeLists.txt" "${inner}")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${WORK_DIR}/inner" -B "${WORK_DIR}/inner-build" -G "${GENERATOR}"
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the chroot's build cannot be configured:\n${output}")
endif()

# What chroot.sh run is given, and its stand-in.
set(words "${WORK_DIR}/a root" test "${WORK_DIR}/a folder" "${WORK_DIR}/another")
cmake_path(GET CTEST PARENT_PATH ctest_dir)
file(WRITE "${WORK_DIR}/run.sh" "words=
while [ \"\$#\" -gt 0 ] && [ \"\$1\" != -- ]; do
    words=\"\$words|\$1\"
    shift
done
shift
echo \"run\$words -- \$*\" >>'${log}'
env -i PATH='${ctest_dir}':\"\$PATH\" HOME=\"\$HOME\" FIXEDTEXT_IN_CHROOT=test \"\$@\"
")
string(REPLACE ";" "|" run_words "${words}")
set(run_words "run|${run_words} -- ")

fixedtext_check_run(said "${CMAKE_CURRENT_LIST_DIR}/../cmake/scripts/chroot_tests.cmake"
  "-DRUN=sh;${WORK_DIR}/run.sh;${words};--" "-DBUILD_DIR=${WORK_DIR}/inner-build" "-DCONFIG=${CONFIG}"
  "-DOUTPUT=${WORK_DIR}/tests.cmake")
if(NOT said STREQUAL "fixedtext: ${count} tests of the chroot's build, each run there")
  fixedtext_check_fail("chroot_tests.cmake said: ${said}")
endif()
file(STRINGS "${log}" calls)
string(FIND "${calls}" "${run_words}ctest " at)
if(NOT at EQUAL 0)
  fixedtext_check_fail("the tests were not listed through the command given: ${calls}")
endif()

file(WRITE "${WORK_DIR}/outer/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(outer NONE)
enable_testing()
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES [==[${WORK_DIR}/tests.cmake]==])
")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${WORK_DIR}/outer" -B "${WORK_DIR}/outer-build" -G "${GENERATOR}"
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the project that includes the tests cannot be configured:\n${output}")
endif()

# Every test, one at a time, so that the log's lines follow the runs, and
# the output of none, which would hold the lines of the CTest there, as
# debhelper's CTEST_OUTPUT_ON_FAILURE would have it.
file(REMOVE "${log}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=CTEST_OUTPUT_ON_FAILURE
  "${CTEST}" --test-dir "${WORK_DIR}/outer-build" ${config}
  OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX MATCHALL "Test +#[0-9]+: [^ ]+ [^\n]*" lines "${output}")
set(order "")
foreach(line IN LISTS lines)
  if(line MATCHES "^Test +#[0-9]+: ([^ ]+) \\.* *(\\*\\*\\*)?([A-Za-z]+)")
    list(APPEND order "${CMAKE_MATCH_1}")
    set(got_${CMAKE_MATCH_1} "${CMAKE_MATCH_3}")
  endif()
endforeach()
foreach(name IN LISTS names)
  if(NOT DEFINED got_${name})
    fixedtext_check_fail("${name} did not run here")
  elseif(NOT got_${name} STREQUAL result_${name})
    fixedtext_check_fail("${name}: ${got_${name}}, not ${result_${name}}")
  endif()
endforeach()

# Each run in the log: the call of the command given, then the tests there
# that it ran, which must be the one of its name alone, or none where it is
# disabled. ran holds, for each run in turn, those tests, comma separated.
file(STRINGS "${log}" calls)
set(ran "")
set(tests "")
set(calls_seen OFF)
foreach(call IN LISTS calls)
  if(call MATCHES "^test (.*)$")
    list(APPEND tests "${CMAKE_MATCH_1}")
    continue()
  elseif(NOT call MATCHES "^run")
    fixedtext_check_fail("the log holds ${call}")
    continue()
  endif()
  string(FIND "${call}" "${run_words}" at)
  if(NOT at EQUAL 0)
    fixedtext_check_fail("a test was run otherwise than through the command given: ${call}")
  endif()
  if(calls_seen)
    list(JOIN tests "," tests)
    list(APPEND ran "=${tests}")
  endif()
  set(calls_seen ON)
  set(tests "")
endforeach()
if(calls_seen)
  list(JOIN tests "," tests)
  list(APPEND ran "=${tests}")
endif()
list(LENGTH order ran_here)
list(LENGTH ran runs)
if(NOT runs EQUAL ran_here)
  fixedtext_check_fail("${ran_here} tests ran here, and the command given ran ${runs}: ${calls}")
else()
  foreach(name IN ZIP_LISTS order ran)
    set(expected "=${name_0}")
    if(name_0 STREQUAL "disabled")
      set(expected "=")
    endif()
    if(NOT name_1 STREQUAL expected)
      string(SUBSTRING "${name_1}" 1 -1 there)
      fixedtext_check_fail("${name_0} ran there: ${there}")
    endif()
  endforeach()
endif()

# The properties, as each CTest lists them.
function(listed build out)
  execute_process(COMMAND "${CTEST}" --test-dir "${build}" ${config} --show-only=json-v1
    OUTPUT_VARIABLE json RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the tests of ${build} cannot be listed")
  endif()
  set(${out} "${json}" PARENT_SCOPE)
endfunction()
# OUT is the JSON value of the test NAME's PROPERTY, or empty.
function(property json name property out)
  set(${out} "" PARENT_SCOPE)
  fixedtext_json_indices(tests "${json}" tests)
  foreach(i IN LISTS tests)
    string(JSON test GET "${json}" tests ${i} name)
    if(NOT test STREQUAL name)
      continue()
    endif()
    fixedtext_json_indices(properties "${json}" tests ${i} properties)
    foreach(j IN LISTS properties)
      string(JSON key GET "${json}" tests ${i} properties ${j} name)
      if(key STREQUAL property)
        string(JSON value GET "${json}" tests ${i} properties ${j} value)
        set(${out} "${value}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
endfunction()
listed("${WORK_DIR}/inner-build" there)
listed("${WORK_DIR}/outer-build" here)
set(margins "")
foreach(name IN LISTS names)
  foreach(key IN LISTS kept_${name})
    property("${there}" "${name}" ${key} value_there)
    property("${here}" "${name}" ${key} value_here)
    if(NOT value_here STREQUAL value_there)
      fixedtext_check_fail("${name}: ${key} is ${value_here} here, and ${value_there} there")
    endif()
  endforeach()
  if(timeout_${name})
    property("${there}" "${name}" TIMEOUT value_there)
    property("${here}" "${name}" TIMEOUT value_here)
    # CTest lists them as numbers with a fraction, which these have not.
    string(REGEX REPLACE "\\.0*$" "" value_there "${value_there}")
    string(REGEX REPLACE "\\.0*$" "" value_here "${value_here}")
    math(EXPR margin "${value_here} - ${value_there}")
    if(margin LESS_EQUAL 0)
      fixedtext_check_fail("${name}: the timeout is ${value_here} here, and ${value_there} there")
    endif()
    list(APPEND margins ${margin})
  endif()
endforeach()
list(REMOVE_DUPLICATES margins)
list(LENGTH margins length)
if(NOT length EQUAL 1)
  fixedtext_check_fail("the timeouts here are not those there with one margin: ${margins} seconds more")
endif()

fixedtext_check_report("the tests of a chroot's build, as this machine's CTest runs them"
  "each of ${count} tests of a chroot's build ran there alone, as it would there")
