# Makes the Windows installer of the ZIP's files with wixl, then adds what
# wixl cannot: the Environment table, which puts the install folder on the
# system PATH and takes it off again, with the two actions that apply it.
# The same bytes from every run: wixl dates the package and its cabinet by
# the clock and the files' times, so both are SOURCE_DATE_EPOCH; the
# product code is the version's, the package code that of the version and
# the files, and the upgrade code the same for ever, so that a newer
# version replaces an older one.
#
# Run with cmake -P, given ZIP, CPACK_CONFIG (the CPackConfig.cmake of the
# Windows build that made it, which names the version and the vendor),
# EPOCH, WORK_DIR (a folder of its own), OUTPUT, WIXL, MSIBUILD, FAKETIME
# and TOUCH.

set(upgrade_code 435A8236-083E-4795-B0F0-E52E69E6C413)
include("${CPACK_CONFIG}")
set(VERSION "${CPACK_PACKAGE_VERSION}")
set(MANUFACTURER "${CPACK_PACKAGE_VENDOR}")

file(REMOVE_RECURSE "${WORK_DIR}")
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${WORK_DIR}")
get_filename_component(top "${ZIP}" NAME_WLE)
set(files "${WORK_DIR}/${top}")
set(names fixedtext.exe fixedtext.txt LICENSE.txt)
set(package_name "${VERSION}")
foreach(name IN LISTS names)
  if(NOT EXISTS "${files}/${name}")
    message(FATAL_ERROR "fixedtext: ${ZIP} holds no ${top}/${name}")
  endif()
  file(SHA256 "${files}/${name}" digest)
  string(APPEND package_name " ${name} ${digest}")
endforeach()
string(UUID product_code NAMESPACE "${upgrade_code}" NAME "fixedtext ${VERSION}" TYPE SHA1 UPPER)
string(UUID package_code NAMESPACE "${upgrade_code}" NAME "${package_name}" TYPE SHA1 UPPER)

set(wxs "${WORK_DIR}/fixedtext.wxs")
configure_file("${CMAKE_CURRENT_LIST_DIR}/fixedtext.wxs" "${wxs}" COPYONLY)
list(TRANSFORM names PREPEND "${files}/")
execute_process(COMMAND "${TOUCH}" -d "@${EPOCH}" ${names} "${wxs}" COMMAND_ERROR_IS_FATAL ANY)
# wixl takes the sources' paths relative to its folder only. faketime
# reads a local time; the clock stands still at it.
set(ENV{TZ} UTC0)
set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
string(TIMESTAMP time "%Y-%m-%d %H:%M:%S" UTC)
set(frozen "${FAKETIME}" -f "${time}")
set(msi "${WORK_DIR}/fixedtext.msi")
execute_process(
  COMMAND ${frozen} "${WIXL}" --arch x64 -D "Version=${VERSION}" -D "Manufacturer=${MANUFACTURER}"
          -D "ProductCode=${product_code}" -D "UpgradeCode=${upgrade_code}" -D "Files=${top}"
          --output "${msi}" "${wxs}"
  WORKING_DIRECTORY "${WORK_DIR}" COMMAND_ERROR_IS_FATAL ANY)
# RemoveEnvironmentStrings and WriteEnvironmentStrings where Windows
# Installer's own sequence has them; the summary as wixl wrote it, with
# the package code.
execute_process(
  COMMAND ${frozen} "${MSIBUILD}" "${msi}" -i "${CMAKE_CURRENT_LIST_DIR}/Environment.idt"
          -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)"
          -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)"
          -s "fixedtext ${VERSION}" "${MANUFACTURER}" "x64;1033" "{${package_code}}"
  COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE "${msi}" "${OUTPUT}")
