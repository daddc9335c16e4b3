# Fails unless the release folder holds exactly the artifacts, SHA256SUMS
# and the signatures, and the folders of those named by a path (a
# repository's files), SHA256SUMS names each artifact once in sha256sum's
# format with its true digest, and not its own signature or the source
# tarball's, each package of a repository's pool is the one of its name
# at the top of the folder, and each Linux tarball is one folder of its own
# name holding the program, its man page, its licence and its changelog
# under their upstream names, the program writing the text: natively on
# this machine's processor, else under the qemu and CPU of its row of
# cmake/Architectures.cmake. A missing qemu fails. Of a signed release, the
# public key, signing-key.asc, made a keyring as the README says, must be
# what gpgv verifies SHA256SUMS.asc over SHA256SUMS and the source
# tarball's signature over the tarball with.
#
# Run with cmake -P, given RELEASE_DIR, ARTIFACTS (the list, a repository's
# signatures among them), SIGNATURES (the list of those SHA256SUMS cannot
# name, and the key, empty for an unsigned release), VERSION, ARCHITECTURES
# (cmake/Architectures.cmake), GPG and GPGV, and WORK_DIR, a folder of its
# own.

cmake_minimum_required(VERSION 3.25)
include("${ARCHITECTURES}")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/Sha256Sums.cmake")
set(expected ${ARTIFACTS} SHA256SUMS ${SIGNATURES})
foreach(name IN LISTS expected)
  cmake_path(GET name PARENT_PATH folder)
  while(folder)
    list(APPEND expected "${folder}")
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES expected)
list(SORT expected)
file(GLOB_RECURSE found LIST_DIRECTORIES true RELATIVE "${RELEASE_DIR}" "${RELEASE_DIR}/*")
list(SORT found)
if(NOT found STREQUAL expected)
  set(extra ${found})
  set(missing ${expected})
  if(expected)
    list(REMOVE_ITEM extra ${expected})
  endif()
  if(found)
    list(REMOVE_ITEM missing ${found})
  endif()
  message(FATAL_ERROR "${RELEASE_DIR} holds what it should not: ${extra}\nand lacks: ${missing}")
endif()

fixedtext_read_sha256sums("${RELEASE_DIR}/SHA256SUMS" summed)
foreach(name IN LISTS summed_NAMES)
  file(SHA256 "${RELEASE_DIR}/${name}" digest)
  if(NOT digest STREQUAL "${summed_SHA256_${name}}")
    message(FATAL_ERROR "SHA256SUMS: wrong digest for ${name}")
  endif()
endforeach()
set(named ${summed_NAMES})
list(SORT named)
set(artifacts ${ARTIFACTS})
list(SORT artifacts)
if(NOT named STREQUAL artifacts)
  message(FATAL_ERROR "SHA256SUMS names\n  ${named}\nnot\n  ${artifacts}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
if(SIGNATURES)
  # A home of its own, for the keyring alone; no agent starts.
  file(MAKE_DIRECTORY "${WORK_DIR}/gnupg")
  file(CHMOD "${WORK_DIR}/gnupg" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  execute_process(COMMAND "${GPG}" --homedir "${WORK_DIR}/gnupg" --batch --dearmor
    INPUT_FILE "${RELEASE_DIR}/signing-key.asc" OUTPUT_FILE "${WORK_DIR}/keyring.gpg" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "signing-key.asc is no key that gpg --dearmor reads")
  endif()
  # A key and signature dated after this moment (a changelog entry dated
  # ahead) are refused as made in the future, which says nothing of them.
  foreach(signed IN ITEMS SHA256SUMS fixedtext-${VERSION}.tar.gz)
    execute_process(COMMAND "${GPGV}" --ignore-time-conflict --keyring "${WORK_DIR}/keyring.gpg"
      "${RELEASE_DIR}/${signed}.asc" "${RELEASE_DIR}/${signed}" RESULT_VARIABLE failed ERROR_VARIABLE error)
    if(failed)
      message(FATAL_ERROR "gpgv does not verify ${signed}.asc over ${signed} with signing-key.asc:\n${error}")
    endif()
  endforeach()
endif()

foreach(name IN LISTS ARTIFACTS)
  cmake_path(GET name FILENAME package)
  if(name MATCHES "^(apt/pool|dnf/packages)/" AND NOT package IN_LIST ARTIFACTS)
    message(FATAL_ERROR "${name} is in a repository's pool, and not at the top of the release")
  elseif(name MATCHES "^(apt/pool|dnf/packages)/")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${RELEASE_DIR}/${name}" "${RELEASE_DIR}/${package}"
      RESULT_VARIABLE differs)
    if(differs)
      message(FATAL_ERROR "${name} is not ${package} at the top of the release")
    endif()
  endif()
endforeach()

# The text every program writes, as tests/expected_output holds it.
file(READ "${CMAKE_CURRENT_LIST_DIR}/../expected_output" text)
set(tarballs 0)
foreach(artifact IN LISTS ARTIFACTS)
  if(NOT artifact MATCHES "^fixedtext-${VERSION}-linux-(.+)\\.tar\\.gz$")
    continue()
  endif()
  set(processor "${CMAKE_MATCH_1}")
  math(EXPR tarballs "${tarballs} + 1")
  set(top "fixedtext-${VERSION}-linux-${processor}")
  file(ARCHIVE_EXTRACT INPUT "${RELEASE_DIR}/${top}.tar.gz" DESTINATION "${WORK_DIR}")
  foreach(file IN ITEMS bin/fixedtext share/man/man1/fixedtext.1 share/doc/fixedtext/LICENSE
                      share/doc/fixedtext/changelog)
    if(NOT EXISTS "${WORK_DIR}/${top}/${file}")
      message(FATAL_ERROR "${top}.tar.gz has no ${top}/${file}")
    endif()
  endforeach()
  fixedtext_architecture_of("${processor}" arch)
  if(NOT arch)
    message(FATAL_ERROR "${top}.tar.gz: ${processor} is none of the architectures of ${ARCHITECTURES}")
  endif()
  fixedtext_architecture_runner("${arch}" runner)
  execute_process(COMMAND ${runner} "${WORK_DIR}/${top}/bin/fixedtext"
    OUTPUT_VARIABLE out RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT out STREQUAL text)
    list(JOIN runner " " runner)
    message(FATAL_ERROR "${runner} ${top}/bin/fixedtext exited ${status} and wrote\n${out}")
  endif()
  message(STATUS "${top}.tar.gz: unpacked, its program writes the text")
endforeach()
file(GLOB tops RELATIVE "${WORK_DIR}" "${WORK_DIR}/fixedtext-*")
list(LENGTH tops count)
if(NOT count EQUAL tarballs)
  message(FATAL_ERROR "the ${tarballs} Linux tarballs unpacked into ${tops}, not one folder each")
endif()
message(STATUS "${RELEASE_DIR}: ${found}, SHA256SUMS right")
