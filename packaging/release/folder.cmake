# The release folder, which the target release writes: the artifacts under
# their names, a repository's files by their paths; the SBOM and the
# buildinfo, which list them, and the packages and tools that made them;
# SHA256SUMS in sha256sum's format, of all of these, the repositories'
# signatures too; and, with a key, the signatures of SHA256SUMS and of the
# source tarball, which SHA256SUMS cannot list, and the public key,
# signing-key.asc, which the dnf repository's users name as its gpgkey. SHA256SUMS does not list the key: what vouches for a key is
# its fingerprint, checked apart from the release, never a digest that the
# key itself signs.
set(sbom fixedtext-${version}.cdx.json)
set(buildinfo fixedtext-${version}.buildinfo)

set(copies "")
foreach(name file IN ZIP_LISTS release_artifacts release_files)
  list(APPEND copies COMMAND "${CMAKE_COMMAND}" -E copy "${file}" "${FIXEDTEXT_RELEASE_DIR}/${name}")
endforeach()
set(summed ${release_artifacts} ${sbom} ${buildinfo})
list(SORT summed)
set(signatures "")
if(FIXEDTEXT_SIGNING_KEY)
  # ed25519 signs the same bytes the same way, and the time of the
  # signature is SOURCE_DATE_EPOCH: the same key signs a rebuild alike.
  foreach(signed IN ITEMS SHA256SUMS fixedtext-${version}.tar.gz)
    list(APPEND signatures COMMAND ${release_env} "${FIXEDTEXT_GPG}" --batch --no-tty --yes
      --faked-system-time "${FIXEDTEXT_SOURCE_DATE_EPOCH}!" --local-user "${FIXEDTEXT_SIGNING_KEY}"
      --armor --detach-sign --output "${FIXEDTEXT_RELEASE_DIR}/${signed}.asc" "${FIXEDTEXT_RELEASE_DIR}/${signed}")
  endforeach()
  list(APPEND signatures COMMAND ${release_env} "${FIXEDTEXT_GPG}" --batch --no-tty --yes --armor
    --export-options export-minimal --output "${FIXEDTEXT_RELEASE_DIR}/signing-key.asc" --export "${FIXEDTEXT_SIGNING_KEY}")
endif()
fixedtext_script_command(write_sbom_facts sbom.cmake
  DEFINE "CONTENTS=${PROJECT_BINARY_DIR}/contents.cmake" "OUTPUT=${PROJECT_BINARY_DIR}/sbom.facts")
fixedtext_script_command(write_buildinfo buildinfo.cmake
  DEFINE "CONTENTS=${PROJECT_BINARY_DIR}/contents.cmake" "OUTPUT=${FIXEDTEXT_RELEASE_DIR}/${buildinfo}")
add_custom_target(release ALL
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${FIXEDTEXT_RELEASE_DIR}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${FIXEDTEXT_RELEASE_DIR}"
  ${copies}
  COMMAND ${release_env} ${write_sbom_facts}
  COMMAND ${release_env} "${FIXEDTEXT_NODE}" "${CMAKE_CURRENT_SOURCE_DIR}/sbom.mjs"
          "${PROJECT_BINARY_DIR}/sbom.facts" "${FIXEDTEXT_RELEASE_DIR}/${sbom}"
  COMMAND ${release_env} ${write_buildinfo}
  COMMAND "${CMAKE_COMMAND}" -E chdir "${FIXEDTEXT_RELEASE_DIR}"
          "${CMAKE_COMMAND}" -E sha256sum ${summed} > "${FIXEDTEXT_RELEASE_DIR}/SHA256SUMS"
  ${signatures}
  COMMENT "Writing the release into ${FIXEDTEXT_RELEASE_DIR}"
  VERBATIM)
list(REMOVE_DUPLICATES release_targets)
add_dependencies(release ${release_targets})
