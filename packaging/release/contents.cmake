# Writes contents.cmake into the release's build folder, which the SBOM
# and the buildinfo read (inputs.cmake), and their tests: the artifacts
# and the builds whose programs each holds, each build's folder, the
# release's own tools (TOOLS, a purpose and a path for each) and the
# environment it fixes. Sets nothing.

block()
  set(contents "set(VERSION [==[${version}]==])
set(DESCRIPTION [==[${PROJECT_DESCRIPTION}]==])
set(EPOCH [==[${FIXEDTEXT_SOURCE_DATE_EPOCH}]==])
set(RELEASE_DIR [==[${FIXEDTEXT_RELEASE_DIR}]==])
set(ARTIFACTS [==[${release_artifacts}]==])
set(BUILDS [==[${release_builds}]==])
set(BUILD_CONFIG_DIR [==[${config_dir}]==])
")
  foreach(build IN LISTS release_builds)
    string(APPEND contents "set(BUILD_DIR_${build} [==[${PROJECT_BINARY_DIR}/${build}]==])\n")
  endforeach()
  foreach(name target IN ZIP_LISTS release_artifacts release_targets)
    get_property(made_from TARGET ${target} PROPERTY MANUALLY_ADDED_DEPENDENCIES)
    get_property(no_program TARGET ${target} PROPERTY FIXEDTEXT_HOLDS_NO_PROGRAM)
    if(no_program)
      set(made_from "")
    endif()
    set(holds "")
    foreach(build IN LISTS release_builds)
      if(target STREQUAL "release_${build}" OR "release_${build}" IN_LIST made_from)
        list(APPEND holds "${build}")
      endif()
    endforeach()
    string(APPEND contents "set(HOLDS_${name} [==[${holds}]==])\n")
  endforeach()
  set(tools "build system" "${CMAKE_COMMAND}" packages "${CMAKE_CPACK_COMMAND}" "RPM packages" "${FIXEDTEXT_RPMBUILD}"
    "source tarball" "${FIXEDTEXT_TAR}" compression "${FIXEDTEXT_GZIP}" "container image" "${FIXEDTEXT_PODMAN}"
    "apt repository" "${FIXEDTEXT_APT_FTPARCHIVE}" "dnf repository" "${FIXEDTEXT_CREATEREPO}"
    "Windows installer" "${FIXEDTEXT_WIXL}" "Windows installer's tables" "${FIXEDTEXT_MSIBUILD}"
    "Windows installer's clock" "${FIXEDTEXT_FAKETIME}")
  if(FIXEDTEXT_SIGNING_KEY)
    list(APPEND tools "signatures" "${FIXEDTEXT_GPG}" "RPM signatures" "${FIXEDTEXT_RPMSIGN}")
  endif()
  if(code_signing)
    list(APPEND tools "Authenticode signatures" "${FIXEDTEXT_OSSLSIGNCODE}")
  endif()
  set(environment ${release_environment} umask=${release_umask})
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    list(APPEND environment "${epoch_env}")
  endif()
  string(APPEND contents "set(TOOLS [==[${tools}]==])\nset(ENVIRONMENT [==[${environment}]==])\n")
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/contents.cmake" CONTENT "${contents}" @ONLY)
endblock()
