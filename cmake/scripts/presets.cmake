# Writes cmake/presets/architectures.json, the presets of each Linux
# architecture of cmake/Architectures.cmake: a configure, build, test,
# package and workflow preset named as Debian names it, for each row but
# amd64, which the default preset builds natively, as the release does. An
# architecture that doc/prerequisites gives a chroot of its own (@riscv64)
# is built and tested there (cmake/Chroot.cmake), where its tests make its
# packages: its presets have no package step.
# The file is written whole by string(JSON), which sorts each object's
# members, and includes cmake/presets/bases.json, whose presets it
# inherits. CMakePresets.json, which includes both, is written by hand,
# and its presets may inherit these.
#
# Run with cmake -P. With CHECK=ON it writes nothing, and fails unless the
# file is, byte for byte, what it would write.

cmake_minimum_required(VERSION 3.25)
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/..")
include(Architectures)
include(Prerequisites)
fixedtext_prerequisites("${CMAKE_CURRENT_LIST_DIR}/../../doc/prerequisites" prerequisites)

cmake_path(SET folder NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../presets")
set(file "${folder}/architectures.json")
set(where cmake/presets/architectures.json)
set(bases bases.json)
set(native amd64)

# VALUE as a JSON string, which string(JSON) takes as text: the table's
# names and the words around them need no escapes, and anything else is
# refused rather than written wrong.
function(quoted out value)
  if(NOT value MATCHES "^[-A-Za-z0-9_.,+ ]*$")
    message(FATAL_ERROR "presets.cmake writes names and words, not \"${value}\"")
  endif()
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

# Of the same version as the bases, so that the two are read alike.
file(READ "${folder}/${bases}" text)
string(JSON version GET "${text}" version)
set(json "{}")
string(JSON json SET "${json}" version "${version}")
quoted(value "${bases}")
string(JSON json SET "${json}" include "[]")
string(JSON json SET "${json}" include 0 "${value}")
foreach(kind IN ITEMS configure build test package workflow)
  string(JSON json SET "${json}" ${kind}Presets "[]")
endforeach()

set(i 0)
set(packages 0)
set(names "")
foreach(name IN LISTS FIXEDTEXT_ARCHITECTURES)
  if(name STREQUAL native)
    continue()
  endif()
  list(APPEND names "${name}")
  fixedtext_architecture("${name}" arch)
  set(display "${arch_TRIPLET}-g++, Release, static PIE against musl, tested under ${arch_QEMU}")
  if(arch_QEMU_CPU)
    string(APPEND display " -cpu ${arch_QEMU_CPU}")
  endif()
  set(chroot OFF)
  if(name IN_LIST prerequisites_PLACES)
    set(chroot ON)
    string(APPEND display ", in a Debian chroot")
  endif()
  quoted(display "${display}")
  quoted(name "${name}")

  set(preset "{}")
  string(JSON preset SET "${preset}" name "${name}")
  string(JSON preset SET "${preset}" inherits [["linux-cross"]])
  string(JSON preset SET "${preset}" displayName "${display}")
  string(JSON preset SET "${preset}" cacheVariables "{}")
  string(JSON preset SET "${preset}" cacheVariables FIXEDTEXT_ARCH "${name}")
  if(chroot)
    string(JSON preset SET "${preset}" cacheVariables FIXEDTEXT_CHROOT "${name}")
  endif()
  string(JSON json SET "${json}" configurePresets ${i} "${preset}")

  set(preset "{}")
  string(JSON preset SET "${preset}" name "${name}")
  string(JSON preset SET "${preset}" configurePreset "${name}")
  string(JSON json SET "${json}" buildPresets ${i} "${preset}")
  if(NOT chroot)
    string(JSON json SET "${json}" packagePresets ${packages} "${preset}")
    math(EXPR packages "${packages} + 1")
  endif()
  string(JSON preset SET "${preset}" inherits [["base"]])
  string(JSON json SET "${json}" testPresets ${i} "${preset}")

  set(preset "{}")
  string(JSON preset SET "${preset}" name "${name}")
  string(JSON preset SET "${preset}" steps "[]")
  set(step 0)
  set(steps configure build test package)
  if(chroot)
    list(REMOVE_ITEM steps package)
  endif()
  foreach(type IN LISTS steps)
    string(JSON preset SET "${preset}" steps ${step} "{}")
    string(JSON preset SET "${preset}" steps ${step} type "\"${type}\"")
    string(JSON preset SET "${preset}" steps ${step} name "${name}")
    math(EXPR step "${step} + 1")
  endforeach()
  string(JSON json SET "${json}" workflowPresets ${i} "${preset}")
  math(EXPR i "${i} + 1")
endforeach()
string(APPEND json "\n")
# string(JSON) leaves a space at the end of a line where an object or an
# array follows its key; git's whitespace check would flag each.
string(REGEX REPLACE " +\n" "\n" json "${json}")

set(written "")
if(EXISTS "${file}")
  file(READ "${file}" written)
endif()
if(CHECK)
  if(written STREQUAL json)
    list(JOIN names ", " names)
    message(STATUS "${where}: the presets of ${names}, as cmake/Architectures.cmake has them")
    return()
  endif()
  string(CONCAT fault "is not what cmake/Architectures.cmake makes of it: it has been edited, "
    "or the table has changed since it was written")
  if(NOT EXISTS "${file}")
    set(fault "is missing")
  endif()
  message(FATAL_ERROR "${where} ${fault}. "
    "Write it again with cmake -P cmake/scripts/presets.cmake")
endif()
if(NOT written STREQUAL json)
  file(WRITE "${file}" "${json}")
endif()
