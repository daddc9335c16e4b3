# Gathers what the release's SBOM says, for sbom.mjs, which writes the
# document: fixedtext and its source tarball; each artifact of the release
# folder with its SHA-256, and the builds whose programs it holds; each
# build's program, the packages its link took files from, with their
# versions, package URLs and licences (the table "licences" beside this
# file), and the libraries of the operating system it imports; and the
# packages of the tools that made them, with what each did. Its time is
# SOURCE_DATE_EPOCH. It stops at a package linked in that the table does
# not name, or whose copyright file is not as its row was reviewed.
#
# Run with cmake -P, given CONTENTS (contents.cmake, which names the
# release's artifacts, builds and tools) and OUTPUT, which gets a fact a
# line, its fields parted by tabs, the first naming its kind (sbom.mjs
# lists them).

cmake_minimum_required(VERSION 3.25)
include("${CONTENTS}")
include("${CMAKE_CURRENT_LIST_DIR}/inputs.cmake")
fixedtext_release_inputs()

set(facts "")
# A line of OUTPUT, whose fields can hold no tab and no line break. Each
# argument as it is given, a semicolon too.
function(fact kind)
  set(line "${kind}")
  math(EXPR last "${ARGC} - 1")
  foreach(index RANGE 1 ${last})
    if(ARGV${index} MATCHES "[\t\r\n]")
      message(FATAL_ERROR "fixedtext: a fact of the SBOM holds a tab or a line break: ${ARGV${index}}")
    endif()
    string(APPEND line "\t${ARGV${index}}")
  endforeach()
  set(facts "${facts}${line}\n" PARENT_SCOPE)
endfunction()

# The reviewed licence table.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/LicenceTable.cmake")
fixedtext_licence_table("${CMAKE_CURRENT_LIST_DIR}/licences" licence)

set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
string(TIMESTAMP timestamp "%Y-%m-%dT%H:%M:%SZ" UTC)
fact(fixedtext "${VERSION}" MIT "${timestamp}" "${DESCRIPTION}")
file(SHA256 "${RELEASE_DIR}/fixedtext-${VERSION}.tar.gz" digest)
fact(source "fixedtext-${VERSION}.tar.gz" "${digest}")

# The artifacts, in name order, and the programs each holds.
set(artifacts ${ARTIFACTS})
list(SORT artifacts)
foreach(artifact IN LISTS artifacts)
  file(SHA256 "${RELEASE_DIR}/${artifact}" digest)
  fact(file "${artifact}" "${digest}")
  foreach(build IN LISTS HOLDS_${artifact})
    fact(holds "${artifact}" "${build}")
  endforeach()
endforeach()

# Each build's program, then every package linked in, once.
set(linked "")
foreach(build IN LISTS BUILDS)
  fact(program "${build}" "${program_${build}}")
  foreach(package IN LISTS packages_${build})
    fixedtext_dpkg_purl(purl "${package}")
    fact(links "${build}" "${purl}")
    list(APPEND linked "${package}")
  endforeach()
  foreach(library IN LISTS imports_${build})
    fact(imports "${build}" "${library}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES linked)
list(SORT linked)
foreach(package IN LISTS linked)
  fixedtext_dpkg_package("${package}" name package_version arch)
  # A changed copyright file, which a build's checks let pass, stops the
  # release: it ships no licence that nobody read.
  fixedtext_licence_of(licence licence "${name}" "/usr/share/doc/${name}/copyright")
  fixedtext_dpkg_purl(purl "${package}")
  fact(package "${name}" "${package_version}" "${purl}" "${licence}")
endforeach()

# The tools, by their packages.
foreach(package IN LISTS tools)
  fixedtext_dpkg_package("${package}" name package_version arch)
  fixedtext_dpkg_purl(purl "${package}")
  list(JOIN roles_${package} ", " description)
  fact(tool "${name}" "${package_version}" "${purl}" "${description}")
endforeach()

file(WRITE "${OUTPUT}" "${facts}")
