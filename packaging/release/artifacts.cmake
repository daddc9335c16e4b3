# The release's artifacts, each made by a target of its own and listed
# with fixedtext_release_artifact (CMakeLists.txt says how), with the
# tools that tools.cmake finds.

set(release_artifacts "")
set(release_files "")
set(release_targets "")
function(fixedtext_release_artifact name file target)
  set(release_artifacts ${release_artifacts} "${name}" PARENT_SCOPE)
  set(release_files ${release_files} "${file}" PARENT_SCOPE)
  set(release_targets ${release_targets} "${target}" PARENT_SCOPE)
endfunction()

# fixedtext_release_build(NAME GENERATORS [SETTING...] [PACK_OPTIONS OPTION...]
#                         [THEN COMMAND...]):
# target release_NAME configures and builds the project afresh in the
# folder NAME, without its tests, with the settings given (-D or
# --toolchain), and makes its packages with cpack's GENERATORS, if any,
# into NAME/packages, cpack given the PACK_OPTIONS, then runs the commands
# of THEN, each "COMMAND ..." as add_custom_target takes it (not a
# POST_BUILD command: Ninja Multi-Config then drops the target's name for
# its configuration, and a target that depends on it cannot be built).
# Each is a Release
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
set(release_builds "")
function(fixedtext_release_build name generators)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PACK_OPTIONS;THEN")
  set(dir "${PROJECT_BINARY_DIR}/${name}")
  set(release_builds ${release_builds} "${name}" PARENT_SCOPE)
  set(package "")
  if(generators)
    string(REPLACE ";" "$<SEMICOLON>" generators "${generators}")
    set(package COMMAND ${release_env} "${CMAKE_CPACK_COMMAND}" -G "${generators}" ${pack_config}
      ${arg_PACK_OPTIONS} --config "${dir}/CPackConfig.cmake" -B "${dir}/packages")
  endif()
  add_custom_target(release_${name}
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${dir}"
    COMMAND ${release_env} "${CMAKE_COMMAND}" -S "${PROJECT_SOURCE_DIR}" -B "${dir}" -G "${CMAKE_GENERATOR}"
            ${build_type} -DBUILD_TESTING=OFF
            "-DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}" ${arg_UNPARSED_ARGUMENTS}
    COMMAND ${release_env} "${CMAKE_COMMAND}" --build "${dir}" ${build_config}
    ${package}
    ${arg_THEN}
    COMMENT "Building fixedtext for ${name}"
    VERBATIM)
endfunction()

include(Scripts)

# The source: the files cmake/SourceFiles.cmake lists, in name order, then
# a MANIFEST that names them, so that the tarball unpacked makes the same
# tarball again; owned by root, dated SOURCE_DATE_EPOCH, with the modes a
# checkout gets under umask 022.
set(source "${PROJECT_BINARY_DIR}/source/fixedtext-${version}.tar")
set(listed "${PROJECT_BINARY_DIR}/source/listed")
fixedtext_script_command(source_lists "${PROJECT_SOURCE_DIR}/cmake/scripts/source_lists.cmake"
  DEFINE "SOURCE_DIR=${PROJECT_SOURCE_DIR}" "FIXEDTEXT_GIT=${FIXEDTEXT_GIT}"
         "EXCLUDE=${PROJECT_BINARY_DIR};${FIXEDTEXT_RELEASE_DIR}" "MANIFEST=${listed}/MANIFEST"
         "TAR_LIST=${listed}/tar")
add_custom_target(release_source
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${listed}"
  COMMAND ${source_lists}
  COMMAND ${release_env} "${FIXEDTEXT_TAR}" --create "--file=${source}" --format=gnu --no-recursion
          --owner=0 --group=0 --numeric-owner "--mtime=@${FIXEDTEXT_SOURCE_DATE_EPOCH}" --mode=u=rwX,go=rX
          "--transform=s,^\\.,fixedtext-${version}," -C "${PROJECT_SOURCE_DIR}" "--files-from=${listed}/tar"
          -C "${listed}" ./MANIFEST
  COMMAND "${FIXEDTEXT_GZIP}" -9nf "${source}"
  COMMENT "Making the source tarball"
  VERBATIM)
fixedtext_release_artifact(fixedtext-${version}.tar.gz "${source}.gz" release_source)

# Linux on each architecture of cmake/Architectures.cmake: this machine's
# natively, the others with cmake/toolchains/linux.cmake, each a static PIE
# against musl, which must be found. Each makes a .deb named with Debian's
# name for the architecture, an RPM with rpm's and a tarball with uname -m's.
# With a key, rpmsign signs the RPM where cpack made it, at SOURCE_DATE_EPOCH:
# Debian's rpm runs gpg2, which it lacks, and leaves an RPM unsigned then.
set(debs "")
set(rpms "")
foreach(arch IN LISTS FIXEDTEXT_ARCHITECTURES)
  fixedtext_architecture("${arch}" row)
  if(arch STREQUAL native)
    set(settings "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}")
  else()
    set(settings --toolchain "${PROJECT_SOURCE_DIR}/cmake/toolchains/linux.cmake" "-DFIXEDTEXT_ARCH=${arch}")
  endif()
  set(packages "${PROJECT_BINARY_DIR}/${arch}/packages")
  set(deb fixedtext_${version}_${arch}.deb)
  set(rpm fixedtext-${version}-1.${row_RPM}.rpm)
  set(sign_rpm "")
  if(FIXEDTEXT_SIGNING_KEY)
    set(sign_rpm THEN COMMAND ${release_env} "${FIXEDTEXT_RPMSIGN}" --addsign --define "__gpg ${FIXEDTEXT_GPG}"
      --define "_gpg_name ${FIXEDTEXT_SIGNING_KEY}"
      --define "_gpg_sign_cmd_extra_args --faked-system-time ${FIXEDTEXT_SOURCE_DATE_EPOCH}!"
      "${packages}/${rpm}")
  endif()
  fixedtext_release_build(${arch} "DEB;RPM;TGZ" ${settings} -DFIXEDTEXT_LIBC=musl ${sign_rpm})
  foreach(name IN ITEMS ${deb} ${rpm} fixedtext-${version}-linux-${row_UNAME}.tar.gz)
    fixedtext_release_artifact(${name} "${packages}/${name}" release_${arch})
  endforeach()
  list(APPEND debs "${packages}/${deb}")
  list(APPEND rpms "${packages}/${rpm}")
  # The repositories' pools: the same packages again.
  fixedtext_release_artifact(apt/pool/main/f/fixedtext/${deb} "${packages}/${deb}" release_${arch})
  fixedtext_release_artifact(dnf/packages/${rpm} "${packages}/${rpm}" release_${arch})
endforeach()

# The apt repository of those .debs, suite stable, component main, and the
# dnf repository of the RPMs, each a folder of the release as its client
# reads it, signed with the key. Their indexes name the packages and hold
# no program.
fixedtext_script_command(write_apt apt_repository.cmake
  DEFINE "OUTPUT=${PROJECT_BINARY_DIR}/apt" "DEBS=${debs}" "ARCHITECTURES=${FIXEDTEXT_ARCHITECTURES}"
         "EPOCH=${FIXEDTEXT_SOURCE_DATE_EPOCH}" "APT_FTPARCHIVE=${FIXEDTEXT_APT_FTPARCHIVE}" "GZIP=${FIXEDTEXT_GZIP}"
         "KEY=${FIXEDTEXT_SIGNING_KEY}" "GPG=${FIXEDTEXT_GPG}")
add_custom_target(release_apt
  COMMAND ${release_env} ${write_apt}
  COMMENT "Making the apt repository"
  VERBATIM)
fixedtext_script_command(write_dnf dnf_repository.cmake
  DEFINE "OUTPUT=${PROJECT_BINARY_DIR}/dnf" "RPMS=${rpms}" "EPOCH=${FIXEDTEXT_SOURCE_DATE_EPOCH}"
         "CREATEREPO=${FIXEDTEXT_CREATEREPO}" "TOUCH=${FIXEDTEXT_TOUCH}" "KEY=${FIXEDTEXT_SIGNING_KEY}"
         "GPG=${FIXEDTEXT_GPG}")
add_custom_target(release_dnf
  COMMAND ${release_env} ${write_dnf}
  COMMENT "Making the dnf repository"
  VERBATIM)
set(apt_files dists/stable/Release)
foreach(arch IN LISTS FIXEDTEXT_ARCHITECTURES)
  list(APPEND apt_files dists/stable/main/binary-${arch}/Packages dists/stable/main/binary-${arch}/Packages.gz)
endforeach()
set(dnf_files repodata/repomd.xml repodata/primary.xml.gz repodata/filelists.xml.gz repodata/other.xml.gz)
if(FIXEDTEXT_SIGNING_KEY)
  list(APPEND apt_files dists/stable/InRelease dists/stable/Release.gpg)
  list(APPEND dnf_files repodata/repomd.xml.asc)
endif()
foreach(repository IN ITEMS apt dnf)
  foreach(file IN LISTS ${repository}_files)
    fixedtext_release_artifact(${repository}/${file} "${PROJECT_BINARY_DIR}/${repository}/${file}" release_${repository})
  endforeach()
  foreach(arch IN LISTS FIXEDTEXT_ARCHITECTURES)
    add_dependencies(release_${repository} release_${arch})
  endforeach()
endforeach()
set_property(TARGET release_apt release_dnf PROPERTY FIXEDTEXT_HOLDS_NO_PROGRAM ON)

# The container image of every Linux program, made in packaging/oci.
add_subdirectory("${PROJECT_SOURCE_DIR}/packaging/oci" oci)
fixedtext_release_artifact(fixedtext-${version}-oci.tar "${FIXEDTEXT_OCI_IMAGE}" release_oci)

# Windows x64: the ZIP, its program signed, with a certificate, before
# cpack packs it (after it strips it); and the installer of the ZIP's
# files, made in packaging/windows, signed too.
set(code_signing "")
if(FIXEDTEXT_CODE_SIGNING_CERT)
  set(code_signing "OSSLSIGNCODE=${FIXEDTEXT_OSSLSIGNCODE}" "CERT=${FIXEDTEXT_CODE_SIGNING_CERT}"
    "KEY=${FIXEDTEXT_CODE_SIGNING_KEY}" "EPOCH=${FIXEDTEXT_SOURCE_DATE_EPOCH}")
endif()
set(signing "")
if(code_signing)
  set(signing PACK_OPTIONS -D "CPACK_PRE_BUILD_SCRIPTS=${PROJECT_SOURCE_DIR}/packaging/windows/sign.cmake")
  # cpack takes -D and its setting as two words.
  foreach(setting IN LISTS code_signing)
    list(APPEND signing -D "${setting}")
  endforeach()
endif()
fixedtext_release_build(windows ZIP --toolchain "${PROJECT_SOURCE_DIR}/cmake/toolchains/mingw-w64-x86_64.cmake" ${signing})
set(zip "${PROJECT_BINARY_DIR}/windows/packages/fixedtext-${version}-win64.zip")
fixedtext_release_artifact(fixedtext-${version}-win64.zip "${zip}" release_windows)

set(msi "${PROJECT_BINARY_DIR}/msi/fixedtext-${version}-win64.msi")
set(sign_msi "")
if(code_signing)
  fixedtext_script_command(sign_msi "${PROJECT_SOURCE_DIR}/packaging/windows/sign.cmake"
    DEFINE ${code_signing} "FILE=${msi}")
  set(sign_msi COMMAND ${release_env} ${sign_msi})
endif()
fixedtext_script_command(write_msi "${PROJECT_SOURCE_DIR}/packaging/windows/msi.cmake"
  DEFINE "ZIP=${zip}" "CPACK_CONFIG=${PROJECT_BINARY_DIR}/windows/CPackConfig.cmake"
         "EPOCH=${FIXEDTEXT_SOURCE_DATE_EPOCH}" "WORK_DIR=${PROJECT_BINARY_DIR}/msi/work" "OUTPUT=${msi}"
         "WIXL=${FIXEDTEXT_WIXL}" "MSIBUILD=${FIXEDTEXT_MSIBUILD}" "FAKETIME=${FIXEDTEXT_FAKETIME}"
         "TOUCH=${FIXEDTEXT_TOUCH}")
add_custom_target(release_msi
  COMMAND ${release_env} ${write_msi}
  ${sign_msi}
  COMMENT "Making the Windows installer"
  VERBATIM)
add_dependencies(release_msi release_windows)
fixedtext_release_artifact(fixedtext-${version}-win64.msi "${msi}" release_msi)

# WASI: the module itself, as it is built; it needs no package.
fixedtext_release_build(wasi "" --toolchain "${PROJECT_SOURCE_DIR}/cmake/toolchains/wasm32-wasi.cmake")
fixedtext_release_artifact(fixedtext-${version}-wasm32-wasi.wasm "${PROJECT_BINARY_DIR}/wasi/${config_dir}fixedtext.wasm" release_wasi)
