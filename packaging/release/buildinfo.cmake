# Writes the release's buildinfo in Debian's .buildinfo format
# (deb-buildinfo(5)): the checksums of its artifacts, when it was made
# (SOURCE_DATE_EPOCH), the environment the release fixes, and every
# installed package that the release's tools, and the files its programs
# link in, come from, with everything those depend on, as
# dpkg-genbuildinfo collects them. No path and no host name.
#
# Run with cmake -P, given CONTENTS (contents.cmake, which names the
# release's artifacts, builds and tools) and OUTPUT.

cmake_minimum_required(VERSION 3.25)
include("${CONTENTS}")
include("${CMAKE_CURRENT_LIST_DIR}/inputs.cmake")
fixedtext_release_inputs()

# The architectures of the Debian packages among the artifacts.
set(architectures source)
foreach(artifact IN LISTS ARTIFACTS)
  if(artifact MATCHES "^fixedtext_[^_]+_([^_]+)\\.deb$")
    list(APPEND architectures "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(JOIN architectures " " architectures)

set(artifacts ${ARTIFACTS})
list(SORT artifacts)
set(checksums "")
foreach(algorithm IN ITEMS MD5 SHA1 SHA256)
  string(REPLACE "SHA" "Sha" field "${algorithm}")
  string(REPLACE "MD" "Md" field "${field}")
  string(APPEND checksums "Checksums-${field}:\n")
  foreach(artifact IN LISTS artifacts)
    file(${algorithm} "${RELEASE_DIR}/${artifact}" digest)
    file(SIZE "${RELEASE_DIR}/${artifact}" size)
    string(APPEND checksums " ${digest} ${size} ${artifact}\n")
  endforeach()
endforeach()

set(used ${tools})
foreach(build IN LISTS BUILDS)
  list(APPEND used ${packages_${build}})
endforeach()
fixedtext_dpkg_closure(installed ${used})
set(depends "")
foreach(package IN LISTS installed)
  fixedtext_dpkg_package("${package}" name version arch)
  fixedtext_dpkg_name(name "${package}")
  list(APPEND depends " ${name} (= ${version})")
endforeach()
list(SORT depends)
list(JOIN depends ",\n" depends)

set(environment "")
foreach(variable IN LISTS ENVIRONMENT)
  string(REGEX MATCH "^[^=]+" name "${variable}")
  string(REGEX REPLACE "^[^=]+=" "" value "${variable}")
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  list(APPEND environment " ${name}=\"${value}\"")
endforeach()
list(SORT environment)
list(JOIN environment "\n" environment)

get_property(build_architecture GLOBAL PROPERTY fixedtext_dpkg_native)
set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${OUTPUT}" "Format: 1.0
Source: fixedtext
Binary: fixedtext
Architecture: ${architectures}
Version: ${VERSION}
${checksums}Build-Architecture: ${build_architecture}
Build-Date: ${date}
Installed-Build-Depends:
${depends}
Environment:
${environment}
")
