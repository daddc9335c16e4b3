# Builds the container image and packs it: an OCI image layout in a tar
# archive, its index holding a linux/amd64 and a linux/arm64 image built
# FROM scratch with the Containerfile beside this script.
#
# Run with cmake -P (by the target release_oci, in CMakeLists.txt here),
# given PODMAN, TAR (GNU tar), CONTAINERFILE, AMD64 and ARM64 (the stripped
# static programs), VERSION, EPOCH (SOURCE_DATE_EPOCH), WORK_DIR (a folder
# of its own, emptied first) and OUTPUT (the archive).
#
# podman writes the same blobs from one build to the next given the time
# with --timestamp, a fresh store and no cache (its cache of build steps
# does not tell platforms apart), and with the platforms built one after
# the other, so that the index lists them in the same order. The archive is
# packed here, not by podman, whose tar dates each entry when it writes it:
# in a fixed order, owned by root, dated EPOCH.

cmake_minimum_required(VERSION 3.25)

foreach(input IN ITEMS PODMAN TAR CONTAINERFILE AMD64 ARM64 VERSION EPOCH WORK_DIR OUTPUT)
  if(NOT ${input})
    message(FATAL_ERROR "build_image.cmake needs ${input}")
  endif()
endforeach()

foreach(path IN ITEMS CONTAINERFILE AMD64 ARM64 WORK_DIR OUTPUT)
  get_filename_component(${path} "${${path}}" ABSOLUTE)
endforeach()

# The store, podman's state and its temporary files live in WORK_DIR, and
# its settings are its own: no system-wide container storage, and nothing
# from this machine's containers.conf in the image. podman takes a runroot
# of 50 characters at most, so it is given relative to WORK_DIR. (Run as
# root, podman still keeps its cache of blob digests, not images, in
# /var/lib/containers/cache: it has no setting for that.)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/tmp")
file(WRITE "${WORK_DIR}/containers.conf"
  "[engine]\nevents_logger = \"file\"\n[network]\nnetwork_config_dir = \"${WORK_DIR}/networks\"\n")
set(ENV{CONTAINERS_CONF} "${WORK_DIR}/containers.conf")
set(ENV{TMPDIR} "${WORK_DIR}/tmp")
set(podman "${PODMAN}" --root "${WORK_DIR}/store" --runroot run
  --storage-driver vfs --tmpdir "${WORK_DIR}/state")

set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
string(TIMESTAMP created "%Y-%m-%dT%H:%M:%SZ" UTC)
set(name "localhost/fixedtext:${VERSION}")
foreach(arch IN ITEMS amd64 arm64)
  string(TOUPPER "${arch}" program)
  file(MAKE_DIRECTORY "${WORK_DIR}/${arch}")
  file(COPY_FILE "${${program}}" "${WORK_DIR}/${arch}/fixedtext" RESULT failed)
  if(failed)
    message(FATAL_ERROR "cannot copy the ${arch} program: ${failed}")
  endif()
  execute_process(
    COMMAND ${podman} build --quiet --no-cache --platform "linux/${arch}" --manifest "${name}"
            --timestamp "${EPOCH}" --build-arg "VERSION=${VERSION}" --build-arg "CREATED=${created}"
            --file "${CONTAINERFILE}" "${WORK_DIR}/${arch}"
    WORKING_DIRECTORY "${WORK_DIR}" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# podman load names the image after this reference: localhost/fixedtext:VERSION.
execute_process(
  COMMAND ${podman} manifest push --quiet --all "${name}" "oci:${WORK_DIR}/layout:fixedtext:${VERSION}"
  WORKING_DIRECTORY "${WORK_DIR}" COMMAND_ERROR_IS_FATAL ANY)

file(GLOB blobs RELATIVE "${WORK_DIR}/layout" "${WORK_DIR}/layout/blobs/sha256/*")
list(SORT blobs)
execute_process(
  COMMAND "${TAR}" --create "--file=${OUTPUT}" --format=ustar --no-recursion
          --owner=0 --group=0 --numeric-owner "--mtime=@${EPOCH}" --mode=u=rwX,go=rX
          oci-layout index.json blobs blobs/sha256 ${blobs}
  WORKING_DIRECTORY "${WORK_DIR}/layout"
  COMMAND_ERROR_IS_FATAL ANY)
