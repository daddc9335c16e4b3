# Fails unless the release's buildinfo has every field deb-buildinfo(5)
# requires; the checksums and sizes of each artifact of SHA256SUMS but the
# buildinfo and the SBOM, as "checksum size name", in all three fields; the
# architectures of its Debian packages; the date of SOURCE_DATE_EPOCH in a
# changelog's format (as date -R writes it); the environment the release
# fixes; and, among the installed build dependencies, each in the version
# dpkg gives and marked with its architecture exactly when that is another
# than this machine's, every package the SBOM names, linked in or a tool,
# and the package of every tool of the release's contents.cmake, which its
# commands are made with.
#
# Run with cmake -P, given RELEASE_DIR, VERSION, EPOCH, CONTENTS (the
# release's contents.cmake), DPKG_QUERY and DATE.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/CheckFailures.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/Sha256Sums.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/DebianPackages.cmake")
set(sbom_name "fixedtext-${VERSION}.cdx.json")
set(buildinfo_name "fixedtext-${VERSION}.buildinfo")

# The fields, in deb822: "Name: value", continued on lines that start with
# a space.
file(STRINGS "${RELEASE_DIR}/${buildinfo_name}" lines)
set(fields "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9-]+): ?(.*)$")
    set(field "${CMAKE_MATCH_1}")
    list(APPEND fields "${field}")
    set("value ${field}" "${CMAKE_MATCH_2}")
    set("lines ${field}" "")
  elseif(line MATCHES "^ (.+)$" AND fields)
    list(APPEND "lines ${field}" "${CMAKE_MATCH_1}")
  else()
    fixedtext_check_fail("not a field, nor the continuation of one: ${line}")
  endif()
endforeach()
# Indirect, as a field's name has a dash.
macro(value variable field)
  set(_name "value ${field}")
  set(${variable} "${${_name}}")
endmacro()
macro(field_lines variable field)
  set(_name "lines ${field}")
  set(${variable} "${${_name}}")
endmacro()

foreach(required IN ITEMS Format Source Binary Architecture Version Checksums-Md5 Checksums-Sha1
                          Checksums-Sha256 Build-Architecture Build-Date Installed-Build-Depends Environment)
  if(NOT required IN_LIST fields)
    fixedtext_check_fail("the buildinfo has no ${required} field")
  endif()
endforeach()
value(format Format)
value(source Source)
value(binary Binary)
value(version Version)
if(NOT format STREQUAL "1.0" OR NOT source STREQUAL "fixedtext" OR NOT binary STREQUAL "fixedtext"
   OR NOT version STREQUAL VERSION)
  fixedtext_check_fail("the buildinfo is format ${format} of ${source} ${version}, binary ${binary}")
endif()

# The artifacts, against SHA256SUMS and the files themselves.
fixedtext_read_sha256sums("${RELEASE_DIR}/SHA256SUMS" summed)
set(artifacts ${summed_NAMES})
list(REMOVE_ITEM artifacts "${sbom_name}" "${buildinfo_name}")
list(SORT artifacts)
foreach(algorithm IN ITEMS MD5 SHA1 SHA256)
  string(REPLACE "MD" "Md" field "Checksums-${algorithm}")
  string(REPLACE "SHA" "Sha" field "${field}")
  field_lines(listed ${field})
  set(names "")
  foreach(line IN LISTS listed)
    if(NOT line MATCHES "^([0-9a-f]+) ([0-9]+) ([^ ]+)$")
      fixedtext_check_fail("${field}: not \"checksum size name\": ${line}")
      continue()
    endif()
    set(name "${CMAKE_MATCH_3}")
    list(APPEND names "${name}")
    if(EXISTS "${RELEASE_DIR}/${name}")
      file(${algorithm} "${RELEASE_DIR}/${name}" digest)
      file(SIZE "${RELEASE_DIR}/${name}" size)
      if(NOT digest STREQUAL CMAKE_MATCH_1 OR NOT size STREQUAL CMAKE_MATCH_2)
        fixedtext_check_fail("${field}: ${name} is ${digest} ${size}, not ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
      endif()
    endif()
  endforeach()
  list(SORT names)
  if(NOT names STREQUAL artifacts)
    fixedtext_check_fail("${field} lists ${names}, "
      "not the artifacts of SHA256SUMS but the buildinfo and the SBOM: ${artifacts}")
  endif()
endforeach()

execute_process(COMMAND "${DPKG_QUERY}" --show --showformat=\${Architecture} dpkg
  OUTPUT_VARIABLE native COMMAND_ERROR_IS_FATAL ANY)
value(architecture Architecture)
string(REPLACE " " ";" architecture "${architecture}")
set(expected source)
foreach(name IN LISTS artifacts)
  if(name MATCHES "^fixedtext_${VERSION}_(.+)\\.deb$")
    list(APPEND expected "${CMAKE_MATCH_1}")
  endif()
endforeach()
value(build_architecture Build-Architecture)
if(NOT architecture STREQUAL expected OR NOT build_architecture STREQUAL native)
  fixedtext_check_fail("the buildinfo is for ${architecture} (not ${expected}), "
    "built on ${build_architecture} (not ${native})")
endif()

execute_process(COMMAND "${DATE}" -u -R -d "@${EPOCH}" OUTPUT_VARIABLE date
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
value(build_date Build-Date)
if(NOT build_date STREQUAL date)
  fixedtext_check_fail("Build-Date is ${build_date}, not SOURCE_DATE_EPOCH, ${date}")
endif()

field_lines(environment Environment)
foreach(setting IN ITEMS "LC_ALL=\"C\"" "TZ=\"UTC0\"" "umask=\"022\"")
  if(NOT setting IN_LIST environment)
    fixedtext_check_fail("Environment has no ${setting}: ${environment}")
  endif()
endforeach()

# The build dependencies, each as dpkg has it.
execute_process(COMMAND "${DPKG_QUERY}" --show "--showformat=\${db:Status-Abbrev} \${Package} \${Architecture} \${Version}\\n"
  OUTPUT_VARIABLE installed COMMAND_ERROR_IS_FATAL ANY)
field_lines(depends Installed-Build-Depends)
list(LENGTH depends count)
set(listed "")
foreach(line IN LISTS depends)
  math(EXPR count "${count} - 1")
  set(comma ",")
  if(count EQUAL 0)
    set(comma "")
  endif()
  if(NOT line MATCHES "^([a-z0-9][a-z0-9+.-]*)(:([a-z0-9]+))? \\(= ([^ )]+)\\)${comma}$")
    fixedtext_check_fail("Installed-Build-Depends: not \"name[:arch] (= version)${comma}\": ${line}")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(arch "${CMAKE_MATCH_3}")
  set(version "${CMAKE_MATCH_4}")
  string(REGEX REPLACE "([.+])" "\\\\\\1" name_pattern "${name}")
  string(REGEX REPLACE "([.+])" "\\\\\\1" version_pattern "${version}")
  string(REGEX MATCHALL "ii  ${name_pattern} [^ ]+ ${version_pattern}\n" found "${installed}")
  string(REGEX REPLACE "ii  [^ ]+ ([^ ]+) [^\n]+\n" "\\1" found "${found}")
  if(arch)
    list(APPEND listed "${name}:${arch}")
    if(NOT arch IN_LIST found OR arch STREQUAL native OR arch STREQUAL "all")
      fixedtext_check_fail("Installed-Build-Depends: ${line}, "
        "but dpkg has ${name} ${version} for ${found} (this machine: ${native})")
    endif()
  else()
    list(APPEND listed "${name}")
    if(NOT native IN_LIST found AND NOT "all" IN_LIST found)
      fixedtext_check_fail("Installed-Build-Depends: ${line}, "
        "but dpkg has ${name} ${version} for ${found} (this machine: ${native})")
    endif()
  endif()
endforeach()

# Every package of the SBOM: linked in, or a tool's.
file(READ "${RELEASE_DIR}/${sbom_name}" sbom)
string(REGEX MATCHALL "\"purl\": \"pkg:deb/[a-z]+/[^@\"]+@[^?\"]+\\?arch=[a-z0-9]+\"" purls "${sbom}")
if(NOT purls)
  fixedtext_check_fail("the SBOM names no package")
endif()
foreach(purl IN LISTS purls)
  string(REGEX REPLACE ".*pkg:deb/[a-z]+/([^@]+)@[^?]+\\?arch=([a-z0-9]+)\"" "\\1:\\2" package "${purl}")
  string(REPLACE "%2B" "+" package "${package}")
  string(REGEX REPLACE ":(all|${native})$" "" package "${package}")
  if(NOT package IN_LIST listed)
    fixedtext_check_fail("Installed-Build-Depends has no ${package}, which the SBOM names")
  endif()
endforeach()

# Every tool the release ran, by its package, read apart from the SBOM.
function(read_tools)
  include("${CONTENTS}")
  set(ran ${TOOLS} PARENT_SCOPE)
endfunction()
read_tools()
if(NOT ran)
  fixedtext_check_fail("${CONTENTS} names no tool")
endif()
while(ran)
  list(POP_FRONT ran role path)
  file(REAL_PATH "${path}" file)
  # By the path its package installed it at, which /usr merged may hide.
  fixedtext_dpkg_owners(owner "${file}")
  string(REGEX REPLACE ":(all|${native})$" "" owner "${owner}")
  if(NOT owner IN_LIST listed)
    fixedtext_check_fail("Installed-Build-Depends has no ${owner}, the package of the ${role}, ${file}")
  endif()
endwhile()

fixedtext_check_report("${buildinfo_name} is wrong"
  "${buildinfo_name}: its fields, checksums and build dependencies")
