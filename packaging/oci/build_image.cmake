# Builds the container image and packs it: an OCI image layout in a tar
# archive, its index holding an image for each platform, built FROM
# scratch with the Containerfile beside this script.
#
# Run with cmake -P (by the target release_oci, in CMakeLists.txt here),
# given PODMAN, TAR (GNU tar), CONTAINERFILE, IMAGES (a list of
# PLATFORM=PROGRAM, the platform as os/arch[/variant], the program the
# stripped static one for it), VERSION, DESCRIPTION (project()'s), EPOCH (SOURCE_DATE_EPOCH), WORK_DIR
# (a folder of its own, emptied first) and OUTPUT (the archive).
#
# podman writes the same blobs from one build to the next given the time
# with --timestamp, a fresh store and no cache (its cache of build steps
# does not tell platforms apart), and with the platforms built one after
# the other, so that the index lists them in the same order. The archive is
# packed here, not by podman, whose tar dates each entry when it writes it:
# in a fixed order, owned by root, dated EPOCH.

cmake_minimum_required(VERSION 3.25)

foreach(input IN ITEMS PODMAN TAR CONTAINERFILE IMAGES VERSION DESCRIPTION EPOCH WORK_DIR OUTPUT)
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
            --timestamp "${EPOCH}" --build-arg "VERSION=${VERSION}" --build-arg "DESCRIPTION=${DESCRIPTION}"
            --build-arg "CREATED=${created}"
            --file "${CONTAINERFILE}" "${context}"
    WORKING_DIRECTORY "${WORK_DIR}" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# podman load names the image after this reference: localhost/fixedtext:VERSION.
execute_process(
  COMMAND ${podman} manifest push --quiet --all "${name}" "oci:${WORK_DIR}/layout:fixedtext:${VERSION}"
  WORKING_DIRECTORY "${WORK_DIR}" COMMAND_ERROR_IS_FATAL ANY)

# podman 4.3 (its buildah 1.28) writes variant v7 into the configuration of
# every arm image, whatever variant --platform names, so linux/arm/v5's
# would claim ARMv7. Each image whose entry in the index names a variant
# that its configuration does not gets the index's, and each blob that
# names a blob put right is written again to name the new one, up to
# index.json. podman writes each JSON blob compact, a descriptor's digest
# then its size: that is what is replaced.
set(layout "${WORK_DIR}/layout")
function(read_blob digest out)
  string(REPLACE ":" "/" path "${digest}")
  file(READ "${layout}/blobs/${path}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
# In the JSON of PARENT_VAR, the descriptor of DIGEST and SIZE becomes that
# of TEXT, written as a blob in place of the old one.
function(replace_blob parent_var digest size text)
  string(SHA256 new "${text}")
  string(LENGTH "${text}" new_size)
  set(old_ref "\"digest\":\"${digest}\",\"size\":${size}")
  string(FIND "${${parent_var}}" "${old_ref}" at)
  if(at LESS 0)
    message(FATAL_ERROR "build_image.cmake: no descriptor of ${digest} to replace")
  endif()
  string(REPLACE "${old_ref}" "\"digest\":\"sha256:${new}\",\"size\":${new_size}" parent "${${parent_var}}")
  string(REPLACE ":" "/" path "${digest}")
  file(REMOVE "${layout}/blobs/${path}")
  file(WRITE "${layout}/blobs/sha256/${new}" "${text}")
  set(${parent_var} "${parent}" PARENT_SCOPE)
endfunction()
file(READ "${layout}/index.json" top)
string(JSON list_digest GET "${top}" manifests 0 digest)
string(JSON list_size GET "${top}" manifests 0 size)
read_blob("${list_digest}" list)
set(new_list "${list}")
string(JSON count LENGTH "${list}" manifests)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON variant ERROR_VARIABLE none GET "${list}" manifests ${i} platform variant)
  if(none)
    continue()
  endif()
  string(JSON manifest_digest GET "${list}" manifests ${i} digest)
  string(JSON manifest_size GET "${list}" manifests ${i} size)
  read_blob("${manifest_digest}" manifest)
  string(JSON config_digest GET "${manifest}" config digest)
  string(JSON config_size GET "${manifest}" config size)
  read_blob("${config_digest}" config)
  string(JSON found ERROR_VARIABLE none GET "${config}" variant)
  if(found STREQUAL variant)
    continue()
  elseif(none)
    string(REGEX REPLACE "^{" "{\"variant\":\"${variant}\"," config "${config}")
  else()
    string(REPLACE "\"variant\":\"${found}\"" "\"variant\":\"${variant}\"" config "${config}")
  endif()
  replace_blob(manifest "${config_digest}" "${config_size}" "${config}")
  replace_blob(new_list "${manifest_digest}" "${manifest_size}" "${manifest}")
endforeach()
if(NOT new_list STREQUAL list)
  replace_blob(top "${list_digest}" "${list_size}" "${new_list}")
  file(WRITE "${layout}/index.json" "${top}")
endif()

file(GLOB blobs RELATIVE "${WORK_DIR}/layout" "${WORK_DIR}/layout/blobs/sha256/*")
list(SORT blobs)
execute_process(
  COMMAND "${TAR}" --create "--file=${OUTPUT}" --format=ustar --no-recursion
          --owner=0 --group=0 --numeric-owner "--mtime=@${EPOCH}" --mode=u=rwX,go=rX
          oci-layout index.json blobs blobs/sha256 ${blobs}
  WORKING_DIRECTORY "${WORK_DIR}/layout"
  COMMAND_ERROR_IS_FATAL ANY)
