# A build made in a Debian chroot of its own: FIXEDTEXT_CHROOT names a
# place of doc/prerequisites other than host (the release, riscv64), and
# this machine only makes that chroot, with mmdebstrap, holding the packages
# of the place's lines, and configures, builds and tests the project there
# with this build's settings (below). The chroot is FIXEDTEXT_CHROOT_DIR,
# by default under this build folder; a maintainer may name one made
# before there, or a mirror of Debian's archive with
# FIXEDTEXT_CHROOT_MIRROR.
# cmake/scripts/chroot.sh makes it and runs each command there.
#
# Included by the top CMakeLists.txt before anything is found. Where the
# build is to be made in a chroot and this is not it, it sets
# FIXEDTEXT_CHROOT_MADE_THERE, and defines:
#   the target chroot, which makes the chroot, or keeps the one made before;
#   the target in_chroot (ALL), which configures and builds the project in
#     the chroot, in the folder chroot-build of this one, and then lists its
#     tests for this build's CTest (cmake/scripts/chroot_tests.cmake):
#     each runs there, with the properties that order the tests.
# In the chroot, whose environment names it (FIXEDTEXT_IN_CHROOT), the same
# settings build there. FIXEDTEXT_PLACE is the place the build is made in,
# whose lines must hold its tools: the chroot's, else release for a release
# made on this machine, else host.

include_guard(GLOBAL)
include("${CMAKE_CURRENT_LIST_DIR}/Prerequisites.cmake")

set(FIXEDTEXT_CHROOT "" CACHE STRING
  "A place of doc/prerequisites (release, riscv64) whose Debian chroot this build is made in; empty, on this machine")
set(FIXEDTEXT_CHROOT_MADE_THERE OFF)
if(DEFINED ENV{FIXEDTEXT_IN_CHROOT})
  set(FIXEDTEXT_PLACE "$ENV{FIXEDTEXT_IN_CHROOT}")
  if(FIXEDTEXT_CHROOT AND NOT FIXEDTEXT_CHROOT STREQUAL FIXEDTEXT_PLACE)
    message(FATAL_ERROR "fixedtext: this build is to be made in the ${FIXEDTEXT_CHROOT} chroot, "
      "and this is the ${FIXEDTEXT_PLACE} one")
  endif()
  if(FIXEDTEXT_CHROOT)
    message(STATUS "fixedtext: building in the ${FIXEDTEXT_CHROOT} chroot")
  endif()
  return()
elseif(NOT FIXEDTEXT_CHROOT)
  set(FIXEDTEXT_PLACE host)
  if(FIXEDTEXT_RELEASE)
    set(FIXEDTEXT_PLACE release)
  endif()
  return()
endif()
set(FIXEDTEXT_PLACE host)
set(FIXEDTEXT_CHROOT_MADE_THERE ON)

fixedtext_prerequisites("${PROJECT_SOURCE_DIR}/doc/prerequisites" prerequisites)
list(REMOVE_ITEM prerequisites_PLACES host)
if(NOT FIXEDTEXT_CHROOT IN_LIST prerequisites_PLACES)
  list(JOIN prerequisites_PLACES ", " places)
  message(FATAL_ERROR "fixedtext: FIXEDTEXT_CHROOT is ${FIXEDTEXT_CHROOT}, which is not a chroot of "
    "doc/prerequisites (${places})")
endif()
set(FIXEDTEXT_CHROOT_SUITE trixie CACHE STRING "The Debian suite of the chroot")
set(FIXEDTEXT_CHROOT_MIRROR "" CACHE STRING
  "The Debian mirror the chroot is made from; empty, the archive this machine's apt sources name")
set(default_dir "${PROJECT_BINARY_DIR}/chroot")
set(FIXEDTEXT_CHROOT_DIR "${default_dir}" CACHE PATH
  "The chroot's folder; one made before is used as it is, if it holds the packages")
set(given OFF)
if(NOT FIXEDTEXT_CHROOT_DIR STREQUAL default_dir)
  set(given ON)
endif()

# Its packages, and the architectures they name (NAME:ARCH) after this
# machine's own.
fixedtext_place_packages(prerequisites "${FIXEDTEXT_CHROOT}" packages)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE native OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE failed ERROR_QUIET)
if(failed)
  message(FATAL_ERROR "fixedtext: the ${FIXEDTEXT_CHROOT} chroot is made on Debian, and dpkg is not found here")
endif()
set(architectures "${native}")
foreach(package IN LISTS packages)
  if(package MATCHES ":(.+)$")
    list(APPEND architectures "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES architectures)
list(JOIN architectures "," architectures)
list(JOIN packages "," packages)

include(Tools)
include(Scripts)
fixedtext_find_tool(FIXEDTEXT_MMDEBSTRAP NAMES mmdebstrap PACKAGE mmdebstrap DOC "mmdebstrap, which makes the chroot")
fixedtext_find_tool(FIXEDTEXT_CHROOT_APT_GET NAMES apt-get PACKAGE apt
  DOC "apt-get, which reads this machine's sources of Debian's archive")
fixedtext_find_tool(FIXEDTEXT_UNSHARE NAMES unshare PACKAGE util-linux
  DOC "unshare, which gives each run in the chroot its own mounts")
fixedtext_find_tool(FIXEDTEXT_MOUNT NAMES mount PACKAGE mount DOC "mount, which binds the build's folders into the chroot")
# A chroot made before needs no mmdebstrap, nor the ids of its unshare mode.
set(made_before OFF)
if(given AND IS_DIRECTORY "${FIXEDTEXT_CHROOT_DIR}")
  set(made_before ON)
endif()
set(needed "FIXEDTEXT_UNSHARE;FIXEDTEXT_MOUNT")
if(NOT made_before)
  list(APPEND needed FIXEDTEXT_MMDEBSTRAP)
endif()
fixedtext_tools_found(found ${needed}
  NEEDED_BY "this build is made in a Debian chroot (FIXEDTEXT_CHROOT=${FIXEDTEXT_CHROOT}) that mmdebstrap makes")
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0" AND NOT made_before)
  execute_process(COMMAND id -un OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
  foreach(ids IN ITEMS subuid subgid)
    set(held "")
    if(EXISTS "/etc/${ids}")
      file(STRINGS "/etc/${ids}" held REGEX "^(${user}|${uid}):")
    endif()
    if(NOT held)
      message(FATAL_ERROR "fixedtext: as a user who is not root, mmdebstrap makes the chroot in its unshare mode, "
        "which needs subordinate ids for ${user} in /etc/${ids} (usermod --add-subuids and --add-subgids, as root)")
    endif()
  endforeach()
  fixedtext_find_tool(FIXEDTEXT_NEWUIDMAP NAMES newuidmap PACKAGE uidmap
    DOC "newuidmap, which gives mmdebstrap's unshare mode the subordinate ids" NEEDED_BY "this user is not root")
endif()

# The settings the chroot's build is configured with: this build's own
# FIXEDTEXT_* options, its build type, configurations, toolchain and
# warnings as errors, and BUILD_TESTING; not the tools a configure found
# here before (whose help names their Debian package), which the chroot
# finds for itself. A setting that names a file outside the source and this
# build folder, such as a certificate, has it bound into the chroot, and
# one that names a folder, such as the release's, has its parent folder,
# which may not be one of the system's own.
get_cmake_property(cached CACHE_VARIABLES)
set(settings "")
set(folders "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}")
set(system_folders / /bin /boot /dev /etc /lib /lib32 /lib64 /opt /proc /root /run /sbin /srv /sys /usr /var)
foreach(name IN LISTS cached)
  get_property(type CACHE "${name}" PROPERTY TYPE)
  get_property(help CACHE "${name}" PROPERTY HELPSTRING)
  if(type MATCHES "^(INTERNAL|STATIC)$" OR name MATCHES "^FIXEDTEXT_CHROOT" OR help MATCHES "\\(Debian: [^)]+\\)$")
    continue()
  elseif(NOT name MATCHES "^FIXEDTEXT_" AND NOT name MATCHES
         "^(BUILD_TESTING|CMAKE_BUILD_TYPE|CMAKE_CONFIGURATION_TYPES|CMAKE_COMPILE_WARNING_AS_ERROR|CMAKE_TOOLCHAIN_FILE)$")
    continue()
  endif()
  string(REPLACE ";" "$<SEMICOLON>" value "${${name}}")
  list(APPEND settings "-D${name}=${value}")
  if(NOT IS_ABSOLUTE "${${name}}")
    continue()
  endif()
  set(inside OFF)
  foreach(bound IN LISTS folders)
    cmake_path(IS_PREFIX bound "${${name}}" NORMALIZE prefix)
    if(prefix)
      set(inside ON)
    endif()
  endforeach()
  if(inside)
    continue()
  elseif(EXISTS "${${name}}" AND NOT IS_DIRECTORY "${${name}}")
    list(APPEND folders "${${name}}")
    continue()
  endif()
  cmake_path(GET ${name} PARENT_PATH folder)
  if(folder IN_LIST system_folders)
    message(FATAL_ERROR "fixedtext: ${name} is ${${name}}, whose folder, ${folder}, the build in the chroot "
      "would be given in place of the chroot's own: choose one in a folder of its own")
  endif()
  list(APPEND folders "${folder}")
endforeach()
list(APPEND settings -DFIXEDTEXT_CHROOT=${FIXEDTEXT_CHROOT})

set(script "${PROJECT_SOURCE_DIR}/cmake/scripts/chroot.sh")
set(run sh "${script}" run "${FIXEDTEXT_CHROOT_DIR}" "${FIXEDTEXT_CHROOT}" ${folders} --)
set(inner "${PROJECT_BINARY_DIR}/chroot-build")
message(STATUS "fixedtext: building in a Debian ${FIXEDTEXT_CHROOT_SUITE} chroot, ${FIXEDTEXT_CHROOT_DIR}, "
  "holding the lines of @${FIXEDTEXT_CHROOT} in doc/prerequisites; the build is ${inner}")
add_custom_target(chroot
  COMMAND sh "${script}" make "${FIXEDTEXT_CHROOT_DIR}" "${FIXEDTEXT_CHROOT}" "${FIXEDTEXT_CHROOT_APT_GET}"
          "${FIXEDTEXT_MMDEBSTRAP}" "${FIXEDTEXT_CHROOT_SUITE}" "${FIXEDTEXT_CHROOT_MIRROR}" "${architectures}"
          "${packages}" ${given}
  COMMENT "Making the ${FIXEDTEXT_CHROOT} chroot"
  VERBATIM)
# make's jobs do not reach the build in the chroot through a custom
# command: it takes CMAKE_BUILD_PARALLEL_LEVEL's, or as many as there are
# processors it may run on.
set(tests_file "${PROJECT_BINARY_DIR}/chroot_tests.cmake")
fixedtext_script_command(list_tests "${PROJECT_SOURCE_DIR}/cmake/scripts/chroot_tests.cmake"
  DEFINE "RUN=${run}" "BUILD_DIR=${inner}" "CONFIG=$<CONFIG>" "OUTPUT=${tests_file}")
add_custom_target(in_chroot ALL
  COMMAND ${run} cmake -S "${PROJECT_SOURCE_DIR}" -B "${inner}" -G "${CMAKE_GENERATOR}" ${settings}
  COMMAND ${run} sh -c "exec cmake --build \"\$1\" --config \"\$2\" --parallel \"\${CMAKE_BUILD_PARALLEL_LEVEL:-\$(nproc)}\""
          sh "${inner}" $<CONFIG>
  COMMAND ${list_tests}
  COMMENT "Building in the ${FIXEDTEXT_CHROOT} chroot"
  VERBATIM)
add_dependencies(in_chroot chroot)

# Until the build lists them, one test says so.
enable_testing()
if(NOT EXISTS "${tests_file}")
  file(WRITE "${tests_file}" "add_test(chroot_build_not_run \"${CMAKE_COMMAND}\" -E echo "
    "\"the tests are listed by the build in the chroot: build first\")\n"
    "set_tests_properties(chroot_build_not_run PROPERTIES WILL_FAIL ON)\n")
endif()
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${tests_file}")
