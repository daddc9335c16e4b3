# Fails unless the container image archive is an OCI image layout whose
# index holds exactly a linux/amd64 and a linux/arm64 image, each with
# layers of 64 KiB at most that hold one file, /fixedtext: the release's
# program for that platform, which writes the text (the arm64 one under
# qemu-aarch64, called directly: no binfmt_misc), run as 65534:65534 with
# the labels a registry shows.
#
# Run with cmake -P, given IMAGE (the archive), AMD64 and ARM64 (the
# release's programs), QEMU (qemu-aarch64; without it the arm64 program is
# not run), VERSION, EPOCH and WORK_DIR, a folder of its own.

cmake_minimum_required(VERSION 3.25)

string(REPEAT "*" 50 stars)
set(text "aaaaaaaaa\naaaaaaaaa\nturn Left\n${stars}")
set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
string(TIMESTAMP created "%Y-%m-%dT%H:%M:%SZ" UTC)

set(failures "")
macro(wrong)
  string(APPEND failures "\n  " ${ARGN})
endmacro()

file(REMOVE_RECURSE "${WORK_DIR}")
set(layout "${WORK_DIR}/layout")
file(ARCHIVE_EXTRACT INPUT "${IMAGE}" DESTINATION "${layout}")
file(READ "${layout}/oci-layout" oci_layout)
string(JSON layout_version ERROR_VARIABLE error GET "${oci_layout}" imageLayoutVersion)
if(NOT layout_version STREQUAL "1.0.0")
  message(FATAL_ERROR "${IMAGE}: not an OCI image layout: oci-layout is ${oci_layout}")
endif()

function(read_blob descriptor out)
  string(JSON digest GET "${descriptor}" digest)
  string(REPLACE ":" "/" path "${digest}")
  file(READ "${layout}/blobs/${path}" json)
  set(${out} "${json}" PARENT_SCOPE)
endfunction()

# The image manifests the index names, through nested indexes, with their
# platforms as os/architecture.
function(collect_manifests index)
  string(JSON count LENGTH "${index}" manifests)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON descriptor GET "${index}" manifests ${i})
    string(JSON type GET "${descriptor}" mediaType)
    read_blob("${descriptor}" blob)
    if(type STREQUAL "application/vnd.oci.image.index.v1+json")
      collect_manifests("${blob}")
    else()
      string(JSON os GET "${descriptor}" platform os)
      string(JSON architecture GET "${descriptor}" platform architecture)
      set_property(GLOBAL APPEND PROPERTY oci_platforms "${os}/${architecture}")
      set_property(GLOBAL PROPERTY "oci_manifest_${os}/${architecture}" "${blob}")
    endif()
  endforeach()
endfunction()
file(READ "${layout}/index.json" index)
collect_manifests("${index}")
get_property(platforms GLOBAL PROPERTY oci_platforms)
list(SORT platforms)
if(NOT platforms STREQUAL "linux/amd64;linux/arm64")
  message(FATAL_ERROR "${IMAGE}: the index holds images for ${platforms}, not linux/amd64 and linux/arm64")
endif()

# architecture, the program, its ELF machine (e_machine, little-endian) and
# how it runs
set(platforms
  "amd64|${AMD64}|3e00|"
  "arm64|${ARM64}|b700|${QEMU}")
foreach(platform IN LISTS platforms)
  string(REPLACE "|" ";" platform "${platform}")
  list(GET platform 0 arch)
  list(GET platform 1 program)
  list(GET platform 2 machine)
  list(GET platform 3 emulator)
  get_property(manifest GLOBAL PROPERTY "oci_manifest_linux/${arch}")

  string(JSON config_descriptor GET "${manifest}" config)
  read_blob("${config_descriptor}" config)
  string(JSON config_arch GET "${config}" architecture)
  string(JSON config_os GET "${config}" os)
  if(NOT config_os STREQUAL "linux" OR NOT config_arch STREQUAL arch)
    wrong("${arch}: the image's configuration says ${config_os}/${config_arch}")
  endif()
  string(JSON user ERROR_VARIABLE error GET "${config}" config User)
  if(NOT user STREQUAL "65534:65534")
    wrong("${arch}: runs as user '${user}', not 65534:65534")
  endif()
  string(JSON entrypoint ERROR_VARIABLE error GET "${config}" config Entrypoint)
  string(JSON same ERROR_VARIABLE error EQUAL "${entrypoint}" [=[["/fixedtext"]]=])
  if(NOT same)
    wrong("${arch}: its entrypoint is ${entrypoint}, not [\"/fixedtext\"]")
  endif()
  set(labels
    "title|fixedtext" "version|${VERSION}" "licenses|MIT" "created|${created}" "description|")
  foreach(label IN LISTS labels)
    string(REPLACE "|" ";" label "${label}")
    list(GET label 0 key)
    list(GET label 1 expected)
    string(JSON value ERROR_VARIABLE error GET "${config}" config Labels "org.opencontainers.image.${key}")
    if(error OR (expected AND NOT value STREQUAL expected) OR value STREQUAL "")
      wrong("${arch}: label org.opencontainers.image.${key} is '${value}', not '${expected}'")
    endif()
  endforeach()

  # Every layer unpacked into one tree, as a runtime stacks them.
  set(root "${WORK_DIR}/${arch}")
  set(total 0)
  string(JSON count LENGTH "${manifest}" layers)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON layer GET "${manifest}" layers ${i})
    string(JSON size GET "${layer}" size)
    math(EXPR total "${total} + ${size}")
    string(JSON digest GET "${layer}" digest)
    string(REPLACE ":" "/" path "${digest}")
    file(ARCHIVE_EXTRACT INPUT "${layout}/blobs/${path}" DESTINATION "${root}")
  endforeach()
  message(STATUS "${arch}: ${count} layer(s), ${total} bytes")
  if(total GREATER 65536)
    wrong("${arch}: its layers take ${total} bytes, more than 64 KiB")
  endif()
  file(GLOB_RECURSE files LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
  if(NOT files STREQUAL "fixedtext")
    wrong("${arch}: the image holds '${files}', not the one file fixedtext")
    continue()
  endif()

  file(READ "${root}/fixedtext" header LIMIT 20 HEX)
  string(SUBSTRING "${header}" 36 4 found)
  if(NOT header MATCHES "^7f454c46" OR NOT found STREQUAL machine)
    wrong("${arch}: /fixedtext is not an ELF program for ${arch} (e_machine ${found})")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${root}/fixedtext" "${program}"
    RESULT_VARIABLE differ)
  if(differ)
    wrong("${arch}: /fixedtext is not the release's program ${program}")
  endif()
  if(arch STREQUAL "arm64" AND NOT QEMU)
    message(STATUS "arm64: no qemu-aarch64, /fixedtext not run")
    continue()
  endif()
  execute_process(COMMAND ${emulator} "${root}/fixedtext"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status STREQUAL "0" OR NOT out STREQUAL text OR NOT err STREQUAL "")
    wrong("${arch}: ${emulator} /fixedtext exited ${status}, wrote '${out}' and '${err}' on standard error")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${IMAGE}:${failures}")
endif()
