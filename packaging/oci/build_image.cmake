# Builds the container image and packs it: an OCI image layout in a tar
# archive, its index holding an image for each platform, built FROM
# scratch with the Containerfile beside this script.
#
# Run with cmake -P (by the target release_oci, in CMakeLists.txt here),
# given PODMAN, TAR (GNU tar), CONTAINERFILE, IMAGES (a list of
# PLATFORM=PROGRAM, the platform as os/arch[/variant], the program the
# stripped static one for it), VERSION, EPOCH (SOURCE_DATE_EPOCH), WORK_DIR
# (a folder of its own, emptied first) and OUTPUT (the archive).
#
# podman writes the same blobs from one build to the next given the time
# with --timestamp, a fresh store and no cache (its cache of build steps
# does not tell platforms apart), and with the platforms built one after
# the other, so that the index lists them in the same order. The archive is
# packed here, not by podman, whose tar dates each entry when it writes it:
# in a fixed order, owned by root, dated EPOCH.

cmake_minimum_required(VERSION 3.25)

foreach(input IN ITEMS PODMAN TAR CONTAINERFILE IMAGES VERSION EPOCH WORK_DIR OUTPUT)
  if(NOT ${input})
    message(FATAL_ERROR "build_image.cmake needs ${input}")
  endif()
endforeach()

foreach(path IN ITEMS CONTAINERFILE WORK_DIR OUTPUT)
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
# Each platform's build context is a folder named for the whole platform,
# variant too: linux/arm/v5 and linux/arm/v7 are two.
foreach(image IN LISTS IMAGES)
  if(NOT image MATCHES "^([a-z0-9]+/[a-z0-9]+(/[a-z0-9]+)?)=(.+)$")
    message(FATAL_ERROR "build_image.cmake: not PLATFORM=PROGRAM: ${image}")
  endif()
  set(platform "${CMAKE_MATCH_1}")
  get_filename_component(program "${CMAKE_MATCH_3}" ABSOLUTE)
  string(REPLACE "/" "-" folder "${platform}")
  set(context "${WORK_DIR}/${folder}")
  file(MAKE_DIRECTORY "${context}")
  file(COPY_FILE "${program}" "${context}/fixedtext" RESULT failed)
  if(failed)
    message(FATAL_ERROR "cannot copy the ${platform} program: ${failed}")
  endif()
  execute_process(
    COMMAND ${podman} build --quiet --no-cache --platform "${platform}" --manifest "${name}"
            --timestamp "${EPOCH}" --build-arg "VERSION=${VERSION}" --build-arg "CREATED=${created}"
            --file "${CONTAINERFILE}" "${context}"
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
