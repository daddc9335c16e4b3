# The release: the source tarball and the packages of every platform,
# written into FIXEDTEXT_RELEASE_DIR with their SHA256SUMS, and the same
# bytes from every run. Each platform is a build of this project of its own
# in a folder under this build folder; the release folder gets the
# artifacts and nothing else.
#
# Adding an artifact takes two steps in the "Artifacts" section below:
# make the file with a target of its own (fixedtext_release_build makes
# one for a build of the project and its packages), then list it with
#   fixedtext_release_artifact(NAME FILE TARGET)
# NAME being its name in the release, FILE where TARGET writes it. Run each
# step's commands with ${release_env} in front, which fixes the time zone,
# locale and umask, and date what it makes by FIXEDTEXT_SOURCE_DATE_EPOCH.
# The release's tests check the folder against the list.

if(NOT CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux" OR NOT CMAKE_HOST_SYSTEM_PROCESSOR STREQUAL "x86_64")
  message(FATAL_ERROR "The release is made on x86-64 Linux, the native platform of its packages")
endif()

# rpmbuild cannot work in a folder whose path holds a space, and the
# release promises RPMs: better to stop here than part-way through.
if(PROJECT_BINARY_DIR MATCHES " ")
  message(FATAL_ERROR "fixedtext: the release makes RPMs, and rpmbuild cannot work in a build folder "
    "whose path holds a space, as ${PROJECT_BINARY_DIR} does; make the release in another folder")
endif()

set(FIXEDTEXT_RELEASE_DIR "${PROJECT_BINARY_DIR}/release" CACHE PATH
  "The folder the release is written to; it is emptied first")
set(version "${PROJECT_VERSION}")
# The folder is emptied before each release: never one that holds the source
# or this build.
foreach(dir IN ITEMS "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}")
  cmake_path(IS_PREFIX FIXEDTEXT_RELEASE_DIR "${dir}" NORMALIZE holds)
  if(holds)
    message(FATAL_ERROR "FIXEDTEXT_RELEASE_DIR is ${FIXEDTEXT_RELEASE_DIR}, which holds ${dir}; "
      "the release folder is emptied first, so it must be a folder of its own")
  endif()
endforeach()

# Every archive dates its files, and the RPM its build, by SOURCE_DATE_EPOCH:
# the caller's when set at configure time, else the changelog's date, which
# is also what the packages of each build default to.
include(ChangelogDate)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(FIXEDTEXT_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  set(epoch_env "SOURCE_DATE_EPOCH=${FIXEDTEXT_SOURCE_DATE_EPOCH}")
else()
  set(FIXEDTEXT_SOURCE_DATE_EPOCH "${FIXEDTEXT_CHANGELOG_EPOCH}")
  set(epoch_env --unset=SOURCE_DATE_EPOCH)
endif()
message(STATUS "fixedtext: release ${version} into ${FIXEDTEXT_RELEASE_DIR}, "
  "SOURCE_DATE_EPOCH=${FIXEDTEXT_SOURCE_DATE_EPOCH}")
# The ZIP format keeps local times, so the time zone is fixed too, and cpack
# gives its own files and folders the modes the umask leaves.
find_program(FIXEDTEXT_SH sh REQUIRED)
set(release_env "${FIXEDTEXT_SH}" -c "umask 022 && exec \"$@\"" sh
  "${CMAKE_COMMAND}" -E env ${epoch_env} TZ=UTC0 LC_ALL=C)

set(release_artifacts "")
set(release_files "")
set(release_targets "")
function(fixedtext_release_artifact name file target)
  set(release_artifacts ${release_artifacts} "${name}" PARENT_SCOPE)
  set(release_files ${release_files} "${file}" PARENT_SCOPE)
  set(release_targets ${release_targets} "${target}" PARENT_SCOPE)
endfunction()

# fixedtext_release_build(NAME GENERATORS [SETTING...]): target release_NAME
# configures and builds the project afresh in the folder NAME, without its
# tests, with the settings given (-D or --toolchain), and makes its packages
# with cpack's GENERATORS, if any, into NAME/packages. Each is a Release
# build, with this build's generator: under a multi-config one, the only
# configuration, built and packed by name.
get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
set(build_type -DCMAKE_BUILD_TYPE=Release)
set(build_config "")
set(pack_config "")
set(config_dir "")
if(multi_config)
  set(build_type -DCMAKE_CONFIGURATION_TYPES=Release)
  set(build_config --config Release)
  set(pack_config -C Release)
  set(config_dir Release/)
endif()
function(fixedtext_release_build name generators)
  set(dir "${PROJECT_BINARY_DIR}/${name}")
  set(package "")
  if(generators)
    string(REPLACE ";" "$<SEMICOLON>" generators "${generators}")
    set(package COMMAND ${release_env} "${CMAKE_CPACK_COMMAND}" -G "${generators}" ${pack_config}
      --config "${dir}/CPackConfig.cmake" -B "${dir}/packages")
  endif()
  add_custom_target(release_${name}
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${dir}"
    COMMAND ${release_env} "${CMAKE_COMMAND}" -S "${PROJECT_SOURCE_DIR}" -B "${dir}" -G "${CMAKE_GENERATOR}"
            ${build_type} -DBUILD_TESTING=OFF
            "-DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}" ${ARGN}
    COMMAND ${release_env} "${CMAKE_COMMAND}" --build "${dir}" ${build_config}
    ${package}
    COMMENT "Building fixedtext for ${name}"
    VERBATIM)
endfunction()

# ---- Artifacts ----

# The source: the files cmake/SourceFiles.cmake lists, in name order, then
# a MANIFEST that names them, so that the tarball unpacked makes the same
# tarball again; owned by root, dated SOURCE_DATE_EPOCH, with the modes a
# checkout gets under umask 022. GNU tar, not git, so that an unpacked
# tarball makes the same release.
find_program(FIXEDTEXT_TAR NAMES gtar tar DOC "GNU tar, which makes the source tarball")
execute_process(COMMAND "${FIXEDTEXT_TAR}" --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
if(NOT tar_version MATCHES "GNU tar")
  message(FATAL_ERROR "The source tarball needs GNU tar (Debian: tar)")
endif()
find_program(FIXEDTEXT_GZIP gzip REQUIRED)
if(EXISTS "${PROJECT_SOURCE_DIR}/.git")
  find_program(FIXEDTEXT_GIT git DOC "git, which lists the files of the source tarball")
  if(NOT FIXEDTEXT_GIT)
    message(FATAL_ERROR "fixedtext: the source tarball holds the files git tracks, "
      "and git is not found (Debian: git)")
  endif()
endif()
set(source "${PROJECT_BINARY_DIR}/source/fixedtext-${version}.tar")
set(listed "${PROJECT_BINARY_DIR}/source/listed")
add_custom_target(release_source
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${listed}"
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DFIXEDTEXT_GIT=${FIXEDTEXT_GIT}"
          "-DEXCLUDE=${PROJECT_BINARY_DIR}$<SEMICOLON>${FIXEDTEXT_RELEASE_DIR}"
          "-DMANIFEST=${listed}/MANIFEST" "-DTAR_LIST=${listed}/tar" -P "${PROJECT_SOURCE_DIR}/cmake/SourceFiles.cmake"
  COMMAND ${release_env} "${FIXEDTEXT_TAR}" --create "--file=${source}" --format=gnu --no-recursion
          --owner=0 --group=0 --numeric-owner "--mtime=@${FIXEDTEXT_SOURCE_DATE_EPOCH}" --mode=u=rwX,go=rX
          "--transform=s,^\\.,fixedtext-${version}," -C "${PROJECT_SOURCE_DIR}" "--files-from=${listed}/tar"
          -C "${listed}" ./MANIFEST
  COMMAND "${FIXEDTEXT_GZIP}" -9nf "${source}"
  COMMENT "Making the source tarball"
  VERBATIM)
fixedtext_release_artifact(fixedtext-${version}.tar.gz "${source}.gz" release_source)

# Linux on x86-64, the native build.
fixedtext_release_build(amd64 "DEB;RPM;TGZ" "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}")
set(packages "${PROJECT_BINARY_DIR}/amd64/packages")
fixedtext_release_artifact(fixedtext_${version}_amd64.deb "${packages}/fixedtext_${version}_amd64.deb" release_amd64)
fixedtext_release_artifact(fixedtext-${version}-1.x86_64.rpm "${packages}/fixedtext-${version}-1.x86_64.rpm" release_amd64)
fixedtext_release_artifact(fixedtext-${version}-linux-x86_64.tar.gz
  "${packages}/fixedtext-${version}-linux-x86_64.tar.gz" release_amd64)

# Linux on arm64.
fixedtext_release_build(arm64 "DEB;RPM;TGZ" --toolchain "${PROJECT_SOURCE_DIR}/cmake/toolchain-aarch64-linux-gnu.cmake")
set(packages "${PROJECT_BINARY_DIR}/arm64/packages")
fixedtext_release_artifact(fixedtext_${version}_arm64.deb "${packages}/fixedtext_${version}_arm64.deb" release_arm64)
fixedtext_release_artifact(fixedtext-${version}-1.aarch64.rpm "${packages}/fixedtext-${version}-1.aarch64.rpm" release_arm64)
fixedtext_release_artifact(fixedtext-${version}-linux-aarch64.tar.gz
  "${packages}/fixedtext-${version}-linux-aarch64.tar.gz" release_arm64)

# The container image of both Linux programs.
include(OciImage)

# Windows x64.
fixedtext_release_build(windows ZIP --toolchain "${PROJECT_SOURCE_DIR}/cmake/toolchain-mingw-w64-x86_64.cmake")
fixedtext_release_artifact(fixedtext-${version}-win64.zip
  "${PROJECT_BINARY_DIR}/windows/packages/fixedtext-${version}-win64.zip" release_windows)

# WASI: the module itself, as it is built; it needs no package.
fixedtext_release_build(wasi "" --toolchain "${PROJECT_SOURCE_DIR}/cmake/toolchain-wasm32-wasi.cmake")
fixedtext_release_artifact(fixedtext-${version}-wasm32-wasi.wasm "${PROJECT_BINARY_DIR}/wasi/${config_dir}fixedtext.wasm" release_wasi)

# ---- The release folder ----

# The artifacts under their names, and SHA256SUMS in sha256sum's format.
set(copies "")
foreach(name file IN ZIP_LISTS release_artifacts release_files)
  list(APPEND copies COMMAND "${CMAKE_COMMAND}" -E copy "${file}" "${FIXEDTEXT_RELEASE_DIR}/${name}")
endforeach()
set(sorted_artifacts ${release_artifacts})
list(SORT sorted_artifacts)
add_custom_target(release ALL
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${FIXEDTEXT_RELEASE_DIR}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${FIXEDTEXT_RELEASE_DIR}"
  ${copies}
  COMMAND "${CMAKE_COMMAND}" -E chdir "${FIXEDTEXT_RELEASE_DIR}"
          "${CMAKE_COMMAND}" -E sha256sum ${sorted_artifacts} > "${FIXEDTEXT_RELEASE_DIR}/SHA256SUMS"
  COMMENT "Writing the release into ${FIXEDTEXT_RELEASE_DIR}"
  VERBATIM)
list(REMOVE_DUPLICATES release_targets)
add_dependencies(release ${release_targets})

include(CTest)
if(BUILD_TESTING)
  include("${PROJECT_SOURCE_DIR}/tests/release.cmake")
endif()
