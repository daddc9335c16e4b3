# Loads the container image archive into a podman store of its own and
# fails unless podman names it fixedtext:VERSION and each run of it, plain
# and locked down, writes exactly the text, exits 0 and leaves standard
# error empty.
#
# Run with cmake -P, given PODMAN, IMAGE (the archive), VERSION, RUNTIME
# and WORK_DIR, a folder of its own that gets the store, podman's state and
# settings. podman takes a runroot of 50 characters at most, so it is given
# relative to WORK_DIR. Containers run with RUNTIME, a runtime's name or
# path, or with podman's default runtime when it is empty (tests/release/CMakeLists.txt
# gives runc unless told otherwise: crun cannot run under a cgroup
# hierarchy in hybrid mode), without a network (a rootful default network
# would change the machine's), and with limits on open files and processes
# that an unprivileged sandbox allows.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/CheckFailures.cmake")

get_filename_component(WORK_DIR "${WORK_DIR}" ABSOLUTE)
get_filename_component(IMAGE "${IMAGE}" ABSOLUTE)
# The text the program writes, as tests/expected_output holds it.
file(READ "${CMAKE_CURRENT_LIST_DIR}/../expected_output" text)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/tmp")
set(runtime "")
if(NOT RUNTIME STREQUAL "")
  set(runtime "runtime = \"${RUNTIME}\"\n")
endif()
file(WRITE "${WORK_DIR}/containers.conf" "\
[containers]
default_ulimits = [\"nofile=1024:1024\", \"nproc=1024:1024\"]
netns = \"none\"
[engine]
${runtime}events_logger = \"file\"
[network]
network_config_dir = \"${WORK_DIR}/networks\"
")
set(ENV{CONTAINERS_CONF} "${WORK_DIR}/containers.conf")
set(ENV{TMPDIR} "${WORK_DIR}/tmp")
# podman 5 warns on standard error at each command where the machine's
# cgroup hierarchy is version 1, which says nothing of the image.
set(ENV{PODMAN_IGNORE_CGROUPSV1_WARNING} 1)
set(podman "${PODMAN}" --root "${WORK_DIR}/store" --runroot run
  --storage-driver vfs --tmpdir "${WORK_DIR}/state")

execute_process(COMMAND ${podman} load --input "${IMAGE}" WORKING_DIRECTORY "${WORK_DIR}"
  OUTPUT_VARIABLE loaded ERROR_VARIABLE err RESULT_VARIABLE status)
set(name "localhost/fixedtext:${VERSION}")
if(NOT status STREQUAL "0" OR NOT loaded MATCHES "Loaded image: ${name}\n")
  message(FATAL_ERROR "podman load ${IMAGE} exited ${status}:\n${loaded}${err}")
endif()

# podman run's options | the image's arguments, each list split at commas
set(runs
  "--rm|"
  "--rm,--read-only,--cap-drop,all,--network,none|--help,-,x y")
foreach(run IN LISTS runs)
  string(REPLACE "|" ";" run "${run}")
  list(GET run 0 options)
  list(GET run 1 arguments)
  string(REPLACE "," ";" options "${options}")
  string(REPLACE "," ";" arguments "${arguments}")
  set(command run ${options} "${name}" ${arguments})
  execute_process(COMMAND ${podman} ${command} WORKING_DIRECTORY "${WORK_DIR}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status STREQUAL "0" OR NOT out STREQUAL text OR NOT err STREQUAL "")
    list(JOIN command " " command)
    fixedtext_check_fail("podman ${command}: "
      "exited ${status}, wrote '${out}' and '${err}' on standard error")
  endif()
endforeach()
fixedtext_check_report("${IMAGE}")
