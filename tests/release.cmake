# The tests of the release: what its folder holds, the packages' linters,
# that it is the same made again elsewhere and otherwise, under the other
# kind of generator too, that it holds nothing of the machine it was made
# on, and that the source tarball builds the very program that the packages
# ship.
# Included by cmake/Release.cmake, after the artifacts are listed.

set(tests "${PROJECT_SOURCE_DIR}/tests")
set(work "${PROJECT_BINARY_DIR}/tests")
set(version "${PROJECT_VERSION}")

# The files the README promises, written out here rather than taken from
# the build's own list, so that an artifact dropped from the release fails.
set(promised
  fixedtext-${version}.tar.gz
  fixedtext_${version}_amd64.deb fixedtext-${version}-1.x86_64.rpm fixedtext-${version}-linux-x86_64.tar.gz
  fixedtext_${version}_arm64.deb fixedtext-${version}-1.aarch64.rpm fixedtext-${version}-linux-aarch64.tar.gz
  fixedtext-${version}-win64.zip fixedtext-${version}-wasm32-wasi.wasm fixedtext-${version}-oci.tar)
add_test(NAME release_folder
  COMMAND "${CMAKE_COMMAND}" "-DRELEASE_DIR=${FIXEDTEXT_RELEASE_DIR}" "-DARTIFACTS=${promised}"
          "-DVERSION=${version}" "-DWORK_DIR=${work}/folder" -P "${tests}/release_folder.cmake")

find_program(LINTIAN_EXECUTABLE lintian)
if(LINTIAN_EXECUTABLE)
  add_test(NAME release_debian_packages_lintian_clean
    COMMAND "${LINTIAN_EXECUTABLE}" --display-info --fail-on error,warning
            "${FIXEDTEXT_RELEASE_DIR}/fixedtext_${version}_amd64.deb"
            "${FIXEDTEXT_RELEASE_DIR}/fixedtext_${version}_arm64.deb")
  # lintian leaves temporary files behind: here, not in the system's folder.
  file(MAKE_DIRECTORY "${work}/lintian")
  set_tests_properties(release_debian_packages_lintian_clean PROPERTIES ENVIRONMENT "TMPDIR=${work}/lintian")
endif()
find_program(RPMLINT_EXECUTABLE rpmlint)
if(RPMLINT_EXECUTABLE)
  # --strict: a warning fails too.
  add_test(NAME release_rpm_packages_rpmlint_clean
    COMMAND "${RPMLINT_EXECUTABLE}" --strict -c "${PROJECT_SOURCE_DIR}/rpmlint.toml"
            "${FIXEDTEXT_RELEASE_DIR}/fixedtext-${version}-1.x86_64.rpm"
            "${FIXEDTEXT_RELEASE_DIR}/fixedtext-${version}-1.aarch64.rpm")
endif()

# Made again with the SOURCE_DATE_EPOCH this release was made with, or none.
add_test(NAME release_reproducible
  COMMAND "${CMAKE_COMMAND}" -E env ${epoch_env}
          sh "${tests}/reproducible_release.sh" "${CMAKE_COMMAND}" "${FIXEDTEXT_RELEASE_DIR}/fixedtext-${version}.tar.gz"
          "${FIXEDTEXT_RELEASE_DIR}" "${work}/reproducible")

# In a clone of its own, beside stray files, not in this tree, which other
# tests copy.
if(FIXEDTEXT_GIT)
  add_test(NAME source_tarball_holds_the_tracked_files
    COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DGIT=${FIXEDTEXT_GIT}"
            "-DGENERATOR=${CMAKE_GENERATOR}" "-DCXX=${CMAKE_CXX_COMPILER}" "-DVERSION=${version}"
            "-DWORK_DIR=${work}/source_files" -P "${tests}/source_tarball_files.cmake")
else()
  message(STATUS "fixedtext: the source is no git checkout; leaving out the test that clones it")
endif()

# The README's test command, in full, in the unpacked source tarball.
add_test(NAME source_tarball_builds_the_packaged_program
  COMMAND "${CMAKE_COMMAND}" "-DTARBALL=${FIXEDTEXT_RELEASE_DIR}/fixedtext-${version}.tar.gz"
          "-DDEB=${FIXEDTEXT_RELEASE_DIR}/fixedtext_${version}_amd64.deb" "-DSTRIP=${CMAKE_STRIP}"
          "-DWORK_DIR=${work}/source" -P "${tests}/source_tarball.cmake")
# The README's commands, which name no generator, as on a machine that sets none.
set_tests_properties(source_tarball_builds_the_packaged_program PROPERTIES
  ENVIRONMENT_MODIFICATION CMAKE_GENERATOR=unset:)

# The container image: what it holds, and how it runs in podman.
find_program(FIXEDTEXT_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static
  DOC "qemu-user, which runs the arm64 program of the container image")
set(qemu "")
if(FIXEDTEXT_QEMU_AARCH64)
  set(qemu "${FIXEDTEXT_QEMU_AARCH64}")
endif()
set(image "${FIXEDTEXT_RELEASE_DIR}/fixedtext-${version}-oci.tar")
add_test(NAME oci_image_contents
  COMMAND "${CMAKE_COMMAND}" "-DIMAGE=${image}"
          "-DAMD64=${FIXEDTEXT_OCI_AMD64}" "-DARM64=${FIXEDTEXT_OCI_ARM64}" "-DQEMU=${qemu}"
          "-DVERSION=${version}" "-DEPOCH=${FIXEDTEXT_SOURCE_DATE_EPOCH}"
          "-DWORK_DIR=${work}/oci_contents" -P "${tests}/oci_image_contents.cmake")
set(FIXEDTEXT_CONTAINER_RUNTIME runc CACHE STRING
  "The OCI runtime that runs the container image in the tests, a name or a path; empty for podman's default")
add_test(NAME oci_image_runs_in_podman
  COMMAND "${CMAKE_COMMAND}" "-DPODMAN=${FIXEDTEXT_PODMAN}" "-DIMAGE=${image}" "-DVERSION=${version}"
          "-DRUNTIME=${FIXEDTEXT_CONTAINER_RUNTIME}" "-DWORK_DIR=${work}/oci_runs" -P "${tests}/oci_image_runs.cmake")

# Made once more, from its own source tarball, with a generator of the other
# kind, in a folder and under a host name of its own: the same SHA256SUMS,
# and no file of it, unpacked to the last, holds that host name or folder.
# A host name needs a UTS namespace of its own (unshare(1), as root); where
# there is none, the release is made all the same for the generator's test.
if(multi_config)
  set(other_generator "Unix Makefiles")
else()
  set(other_generator "Ninja Multi-Config")
endif()
find_program(FIXEDTEXT_UNSHARE unshare DOC "unshare(1), which gives a release a host name of its own")
set(why "")
if(NOT FIXEDTEXT_UNSHARE)
  set(why "there is no unshare (Debian: util-linux)")
else()
  execute_process(COMMAND "${FIXEDTEXT_UNSHARE}" --uts hostname fixedtext-probe
    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE error ERROR_STRIP_TRAILING_WHITESPACE)
  if(failed)
    set(why "unshare --uts fails here (${error})")
  endif()
endif()
set(unshare "${FIXEDTEXT_UNSHARE}")
if(why AND "$ENV{CI}" STREQUAL "true")
  message(STATUS "fixedtext: ${why}: under CI the test that the release holds nothing of the build machine "
    "runs all the same, and fails")
elseif(why)
  set(unshare "")
  message(STATUS "fixedtext: ${why}: the release is made again under this machine's host name, "
    "and the test that it holds nothing of the build machine is left out")
endif()
add_test(NAME release_made_elsewhere
  COMMAND "${CMAKE_COMMAND}" -E env ${epoch_env}
          sh "${tests}/release_elsewhere.sh" "${CMAKE_COMMAND}" "${FIXEDTEXT_RELEASE_DIR}/fixedtext-${version}.tar.gz"
          "${other_generator}" "${work}/elsewhere" ${unshare})
set_tests_properties(release_made_elsewhere PROPERTIES FIXTURES_SETUP release_elsewhere)
add_test(NAME release_same_under_other_generator
  COMMAND diff -u --label "SHA256SUMS under ${CMAKE_GENERATOR}" --label "SHA256SUMS under ${other_generator}"
          "${FIXEDTEXT_RELEASE_DIR}/SHA256SUMS" "${work}/elsewhere/release/SHA256SUMS")
set_tests_properties(release_same_under_other_generator PROPERTIES FIXTURES_REQUIRED release_elsewhere)
if(unshare)
  add_test(NAME release_holds_nothing_of_the_build_machine
    COMMAND sh "${tests}/unpacked_search.sh" "${CMAKE_COMMAND}" "${work}/elsewhere/release"
            "${work}/unpacked" "${work}/elsewhere/traces")
  set_tests_properties(release_holds_nothing_of_the_build_machine PROPERTIES FIXTURES_REQUIRED release_elsewhere)
endif()

# Far above their normal time: a step that hangs fails the run, not stalls it.
get_property(release_tests DIRECTORY PROPERTY TESTS)
set_tests_properties(${release_tests} PROPERTIES TIMEOUT 900)
