# Running Windows programs under Wine, for the checks of the installer, in
# the prefix that WINEPREFIX names:
#   fixedtext_wine(ARG...) runs WINE (the variable) with the ARGs in
#     WORK_DIR, sets status to its exit status and out to its standard
#     output, CR LF read as LF, and says what it ran and how it ended;
#   fixedtext_system_path(VAR) sets VAR to the system PATH, as the registry
#     holds it, and shows it; a registry without one is an error.

include_guard(GLOBAL)

function(fixedtext_wine)
  list(JOIN ARGN " " command)
  execute_process(COMMAND "${WINE}" ${ARGN} WORKING_DIRECTORY "${WORK_DIR}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\r" "" out "${out}")
  message(STATUS "wine ${command}: exit ${status}")
  set(status "${status}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(fixedtext_system_path var)
  fixedtext_wine(reg query "HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Environment" /v PATH)
  if(NOT out MATCHES "PATH +REG_[A-Z_]+ +([^\n]*)")
    message(FATAL_ERROR "no system PATH in the registry:\n${out}")
  endif()
  message(STATUS "  PATH ${CMAKE_MATCH_1}")
  set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
