# The tools the release runs, found at configure (but dpkg-query, in
# cmake/DebianPackages.cmake, and podman, in packaging/oci): where one is
# missing, configure stops, naming its Debian package. Those that sign,
# only where signing.cmake's options ask for signatures.

find_program(FIXEDTEXT_SH sh REQUIRED)
find_program(FIXEDTEXT_TOUCH touch REQUIRED)

# The source tarball: GNU tar, not git, so that an unpacked tarball makes
# the same release; git lists a checkout's files.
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

# Signatures: gpg, which must hold the key, and rpmsign; osslsigncode for
# Authenticode.
if(FIXEDTEXT_SIGNING_KEY)
  find_program(FIXEDTEXT_GPG gpg DOC "GnuPG, which signs the release (Debian: gnupg)")
  if(NOT FIXEDTEXT_GPG)
    message(FATAL_ERROR "fixedtext: FIXEDTEXT_SIGNING_KEY is set, and gpg is not found (Debian: gnupg)")
  endif()
  execute_process(COMMAND "${FIXEDTEXT_GPG}" --batch --list-secret-keys "${FIXEDTEXT_SIGNING_KEY}"
    RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
  if(missing)
    message(FATAL_ERROR "fixedtext: GnuPG has no secret key ${FIXEDTEXT_SIGNING_KEY} "
      "(in GNUPGHOME, or GnuPG's default home without it)")
  endif()
  find_program(FIXEDTEXT_RPMSIGN rpmsign DOC "rpmsign, which signs the release's RPMs (Debian: rpm)")
  if(NOT FIXEDTEXT_RPMSIGN)
    message(FATAL_ERROR "fixedtext: FIXEDTEXT_SIGNING_KEY is set, and rpmsign is not found (Debian: rpm)")
  endif()
endif()
if(FIXEDTEXT_CODE_SIGNING_CERT)
  find_program(FIXEDTEXT_OSSLSIGNCODE osslsigncode DOC "osslsigncode, which signs the Windows program (Debian: osslsigncode)")
  if(NOT FIXEDTEXT_OSSLSIGNCODE)
    message(FATAL_ERROR "fixedtext: FIXEDTEXT_CODE_SIGNING_CERT is set, and osslsigncode is not found (Debian: osslsigncode)")
  endif()
endif()

# The RPMs, and the apt and dnf repositories.
find_program(FIXEDTEXT_RPMBUILD rpmbuild DOC "rpmbuild, which cpack makes the RPMs with (Debian: rpm)")
if(NOT FIXEDTEXT_RPMBUILD)
  message(FATAL_ERROR "fixedtext: the release makes RPMs, and rpmbuild is not found (Debian: rpm)")
endif()
find_program(FIXEDTEXT_APT_FTPARCHIVE apt-ftparchive DOC "apt-ftparchive, which writes the apt repository (Debian: apt-utils)")
if(NOT FIXEDTEXT_APT_FTPARCHIVE)
  message(FATAL_ERROR "fixedtext: the release makes an apt repository, and apt-ftparchive is not found (Debian: apt-utils)")
endif()
find_program(FIXEDTEXT_CREATEREPO createrepo_c DOC "createrepo_c, which writes the dnf repository (Debian: createrepo-c)")
if(NOT FIXEDTEXT_CREATEREPO)
  message(FATAL_ERROR "fixedtext: the release makes a dnf repository, and createrepo_c is not found (Debian: createrepo-c)")
endif()

# The Windows installer.
foreach(tool IN ITEMS wixl:wixl msibuild:msitools faketime:faketime)
  string(REPLACE ":" ";" tool "${tool}")
  list(GET tool 0 program)
  list(GET tool 1 package)
  string(TOUPPER "${program}" variable)
  find_program(FIXEDTEXT_${variable} ${program} DOC "${program}, which makes the Windows installer (Debian: ${package})")
  if(NOT FIXEDTEXT_${variable})
    message(FATAL_ERROR "fixedtext: the release makes a Windows installer, and ${program} is not found (Debian: ${package})")
  endif()
endforeach()

# The SBOM.
find_program(FIXEDTEXT_NODE node DOC "Node.js, which writes the release's SBOM (Debian: nodejs)")
if(NOT FIXEDTEXT_NODE)
  message(FATAL_ERROR "fixedtext: the release's SBOM is written with Node.js, and node is not found (Debian: nodejs)")
endif()
