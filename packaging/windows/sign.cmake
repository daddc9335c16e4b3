# Signs a Windows program or installer in place with Authenticode, by
# osslsigncode, with a code-signing certificate and its key (PEM files),
# dated SOURCE_DATE_EPOCH: RSA signs the same bytes alike, so a rebuild is
# signed alike. No time-stamping authority: its answer would differ.
#
# Run with cmake -P, given OSSLSIGNCODE, CERT, KEY, EPOCH and FILE; or as
# one of cpack's CPACK_PRE_BUILD_SCRIPTS, given the same but FILE, with
# cpack -D, which signs the program in what cpack is about to pack.

if(DEFINED CPACK_TEMPORARY_INSTALL_DIRECTORY)
  set(FILE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/fixedtext.exe")
endif()
set(unsigned "${FILE}.unsigned")
file(RENAME "${FILE}" "${unsigned}")
execute_process(
  COMMAND "${OSSLSIGNCODE}" sign -certs "${CERT}" -key "${KEY}" -h sha256 -n fixedtext
          -time "${EPOCH}" -in "${unsigned}" -out "${FILE}"
  RESULT_VARIABLE failed)
if(failed)
  file(RENAME "${unsigned}" "${FILE}")
  message(FATAL_ERROR "fixedtext: osslsigncode could not sign ${FILE} with ${CERT} and ${KEY}")
endif()
file(REMOVE "${unsigned}")
if(FILE MATCHES "\\.exe$")
  file(CHMOD "${FILE}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
endif()
