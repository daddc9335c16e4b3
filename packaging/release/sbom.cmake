# Writes the release's SBOM, a CycloneDX 1.6 JSON document: fixedtext and
# its source tarball; each artifact of the release folder as a file with
# its SHA-256; each build's program and the packages its link took files
# from, with their versions, package URLs and licences (the table
# "licences" beside this file); the libraries of the operating system a
# program imports; and the packages of the tools that made them. Artifact,
# program and package are joined in the dependency graph. Its time is
# SOURCE_DATE_EPOCH, and its serial number a UUID made from the rest of it,
# so that the same release gives the same bytes.
#
# Run with cmake -P, given CONTENTS (contents.cmake, which names the
# release's artifacts, builds and tools) and OUTPUT.

cmake_minimum_required(VERSION 3.25)
include("${CONTENTS}")
include("${CMAKE_CURRENT_LIST_DIR}/inputs.cmake")
fixedtext_release_inputs()

# A JSON string.
function(json variable value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\t" "\\t" value "${value}")
  set(${variable} "\"${value}\"" PARENT_SCOPE)
endfunction()

# A JSON array of strings.
function(json_strings variable)
  set(items "")
  foreach(item IN LISTS ARGN)
    json(item "${item}")
    list(APPEND items "${item}")
  endforeach()
  list(JOIN items ", " items)
  set(${variable} "[${items}]" PARENT_SCOPE)
endfunction()

# The licences of a component: an SPDX identifier alone, or an expression.
function(json_licences variable expression)
  json(quoted "${expression}")
  if(expression MATCHES "^[A-Za-z0-9.+-]+$")
    set(${variable} "[{\"license\": {\"id\": ${quoted}}}]" PARENT_SCOPE)
  else()
    set(${variable} "[{\"expression\": ${quoted}}]" PARENT_SCOPE)
  endif()
endfunction()

function(json_sha256 variable file)
  file(SHA256 "${file}" digest)
  set(${variable} "[{\"alg\": \"SHA-256\", \"content\": \"${digest}\"}]" PARENT_SCOPE)
endfunction()

# The reviewed licence table.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/LicenceTable.cmake")
fixedtext_licence_table("${CMAKE_CURRENT_LIST_DIR}/licences" licence)

set(components "")
set(dependencies "")
# A component and its place in the graph, both as JSON objects.
macro(add_component ref object)
  json(_ref "${ref}")
  list(APPEND components "    {\"bom-ref\": ${_ref}, ${object}}")
  json_strings(_on ${ARGN})
  list(APPEND dependencies "    {\"ref\": ${_ref}, \"dependsOn\": ${_on}}")
endmacro()

# The artifacts, in name order, and the programs each holds.
set(artifacts ${ARTIFACTS})
list(SORT artifacts)
set(files "")
foreach(artifact IN LISTS artifacts)
  json(name "${artifact}")
  json_sha256(hashes "${RELEASE_DIR}/${artifact}")
  set(on "")
  foreach(build IN LISTS HOLDS_${artifact})
    list(APPEND on "program:${build}")
  endforeach()
  add_component("file:${artifact}" "\"type\": \"file\", \"name\": ${name}, \"hashes\": ${hashes}" ${on})
  list(APPEND files "file:${artifact}")
endforeach()

# Each build's program, then every package linked in, once.
json(version "${VERSION}")
set(linked "")
set(system "")
foreach(build IN LISTS BUILDS)
  set(on "")
  foreach(package IN LISTS packages_${build})
    fixedtext_dpkg_purl(purl "${package}")
    list(APPEND on "${purl}")
    list(APPEND linked "${package}")
  endforeach()
  foreach(library IN LISTS imports_${build})
    list(APPEND on "system:${library}")
    list(APPEND system "${library}")
  endforeach()
  json(description "The program of the ${build} build, ${program_${build}}")
  json(file "${program_${build}}")
  add_component("program:${build}" "\"type\": \"application\", \"name\": \"fixedtext\", \"version\": ${version}, \
\"description\": ${description}, \"properties\": [{\"name\": \"fixedtext:build\", \"value\": \"${build}\"}, \
{\"name\": \"fixedtext:file\", \"value\": ${file}}]" ${on})
endforeach()
list(REMOVE_DUPLICATES linked)
list(SORT linked)
foreach(package IN LISTS linked)
  fixedtext_dpkg_package("${package}" name package_version arch)
  if(NOT name IN_LIST licence_packages)
    message(FATAL_ERROR "fixedtext: a program links in files of ${name}, which packaging/release/licences "
      "does not name: read /usr/share/doc/${name}/copyright and add its licence")
  endif()
  json_licences(licences "${licence_${name}}")
  fixedtext_dpkg_purl(purl "${package}")
  json(name "${name}")
  json(package_version "${package_version}")
  json(purl_string "${purl}")
  add_component("${purl}" "\"type\": \"library\", \"name\": ${name}, \"version\": ${package_version}, \
\"purl\": ${purl_string}, \"licenses\": ${licences}")
endforeach()

# What a program needs of the operating system: only Windows's DLLs so far.
list(REMOVE_DUPLICATES system)
if(system)
  set(libraries "")
  foreach(library IN LISTS system)
    json(ref "system:${library}")
    json(name "${library}")
    list(APPEND libraries "{\"bom-ref\": ${ref}, \"type\": \"library\", \"name\": ${name}, \
\"description\": \"A library of Windows that the program imports\"}")
    list(APPEND dependencies "    {\"ref\": ${ref}, \"dependsOn\": []}")
  endforeach()
  list(JOIN libraries ", " libraries)
  add_component("system:windows" "\"type\": \"operating-system\", \"name\": \"Windows\", \
\"description\": \"The libraries of the system that a Windows program imports\", \"components\": [${libraries}]")
endif()

# The tools, by their packages.
set(tool_components "")
foreach(package IN LISTS tools)
  fixedtext_dpkg_package("${package}" name package_version arch)
  fixedtext_dpkg_purl(purl "${package}")
  json(name "${name}")
  json(package_version "${package_version}")
  json(ref "tool:${purl}")
  json(purl "${purl}")
  list(JOIN roles_${package} ", " description)
  json(description "${description}")
  list(APPEND tool_components "        {\"type\": \"application\", \"bom-ref\": ${ref}, \"name\": ${name}, \
\"version\": ${package_version}, \"purl\": ${purl}, \"description\": ${description}}")
endforeach()

json(source "fixedtext-${VERSION}.tar.gz")
json_sha256(source_hashes "${RELEASE_DIR}/fixedtext-${VERSION}.tar.gz")
json(summary "${DESCRIPTION}")
json_licences(licence MIT)
json_strings(root_on ${files})
set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
string(TIMESTAMP timestamp "%Y-%m-%dT%H:%M:%SZ" UTC)
list(JOIN tool_components ",\n" tool_components)
list(JOIN components ",\n" components)
list(JOIN dependencies ",\n" dependencies)
set(body "  \"version\": 1,
  \"metadata\": {
    \"timestamp\": \"${timestamp}\",
    \"lifecycles\": [{\"phase\": \"build\"}],
    \"tools\": {
      \"components\": [
${tool_components}
      ]
    },
    \"component\": {
      \"type\": \"application\",
      \"bom-ref\": \"fixedtext\",
      \"name\": \"fixedtext\",
      \"version\": ${version},
      \"description\": ${summary},
      \"licenses\": ${licence},
      \"externalReferences\": [{\"type\": \"source-distribution\", \"url\": ${source}, \"hashes\": ${source_hashes}}]
    }
  },
  \"components\": [
${components}
  ],
  \"dependencies\": [
    {\"ref\": \"fixedtext\", \"dependsOn\": ${root_on}},
${dependencies}
  ]
}
")
# RFC 4122's name-based UUID, in its URL namespace, of everything but itself.
string(UUID serial NAMESPACE 6ba7b811-9dad-11d1-80b4-00c04fd430c8 NAME "${body}" TYPE SHA1)
file(WRITE "${OUTPUT}" "{
  \"$schema\": \"http://cyclonedx.org/schema/bom-1.6.schema.json\",
  \"bomFormat\": \"CycloneDX\",
  \"specVersion\": \"1.6\",
  \"serialNumber\": \"urn:uuid:${serial}\",
${body}")
