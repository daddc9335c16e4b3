# The tests of the release: what its folder holds, the packages' linters,
# that it is the same made again elsewhere and otherwise, and that the
# source tarball builds the very program that the packages ship.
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
add_test(NAME oci_image_runs_in_podman
  COMMAND "${CMAKE_COMMAND}" "-DPODMAN=${FIXEDTEXT_PODMAN}" "-DIMAGE=${image}" "-DVERSION=${version}"
          "-DWORK_DIR=${work}/oci_runs" -P "${tests}/oci_image_runs.cmake")

# Far above their normal time: a step that hangs fails the run, not stalls it.
get_property(release_tests DIRECTORY PROPERTY TESTS)
set_tests_properties(${release_tests} PROPERTIES TIMEOUT 900)
