# Configures the release with each wrong pair of Authenticode options (a
# certificate without a key, a key without a certificate, either one a
# folder or missing) and fails unless configure stops, naming the option
# at fault; and with a certificate and a key, unless it goes on and says it
# signs with them.
#
# Run with cmake -P, given SOURCE_DIR, GENERATOR, CXX and WORK_DIR, a folder
# of its own.

# An empty option is an element of the table of cases too.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/CheckFailures.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/folder")
file(WRITE "${WORK_DIR}/cert.pem" "")
file(WRITE "${WORK_DIR}/key.pem" "")
set(cert "${WORK_DIR}/cert.pem")
set(key "${WORK_DIR}/key.pem")
set(cases
  # certificate        key                  configure says
  "${cert}"            ""                   "FIXEDTEXT_CODE_SIGNING_KEY is \"\", not a file"
  ""                   "${key}"             "FIXEDTEXT_CODE_SIGNING_CERT is \"\", not a file"
  "${WORK_DIR}/folder" "${key}"             "FIXEDTEXT_CODE_SIGNING_CERT is \"${WORK_DIR}/folder\", not a file"
  "${cert}"            "${WORK_DIR}/none"   "FIXEDTEXT_CODE_SIGNING_KEY is \"${WORK_DIR}/none\", not a file"
  "${cert}"            "${key}"             "signing the Windows program and installer with ${cert}")
set(index 0)
while(cases)
  list(POP_FRONT cases certificate private_key expected)
  math(EXPR index "${index} + 1")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/${index}" -G "${GENERATOR}"
            "-DCMAKE_CXX_COMPILER=${CXX}" -DFIXEDTEXT_RELEASE=ON -DBUILD_TESTING=OFF
            "-DFIXEDTEXT_CODE_SIGNING_CERT=${certificate}" "-DFIXEDTEXT_CODE_SIGNING_KEY=${private_key}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # configure's messages are wrapped: compared unwrapped.
  string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")
  string(FIND "${said}" "${expected}" found)
  if(expected MATCHES "^signing")
    set(stopped OFF)
  else()
    set(stopped ON)
  endif()
  if(status AND NOT stopped OR NOT status AND stopped OR found EQUAL -1)
    fixedtext_check_fail("certificate \"${certificate}\", key \"${private_key}\": "
      "exit ${status}, without \"${expected}\":\n${out}${err}")
  endif()
endwhile()
fixedtext_check_report("The release's Authenticode options"
  "The release's Authenticode options: each wrong pair stops configure, naming the option")
