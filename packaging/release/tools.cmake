# The tools the release runs, found at configure (but dpkg-query, in
# cmake/DebianPackages.cmake, and podman, in packaging/oci), each with
# fixedtext_find_tool (cmake/Tools.cmake): where one is missing, configure
# stops, naming its Debian package. Those that sign, only where
# signing.cmake's options ask for signatures.

include(Tools)

fixedtext_find_tool(FIXEDTEXT_SH NAMES sh PACKAGE dash DOC "sh, which runs the release's scripts" REQUIRED)
fixedtext_find_tool(FIXEDTEXT_TOUCH NAMES touch PACKAGE coreutils DOC "touch, which dates the release's files"
  REQUIRED)

# The source tarball: GNU tar, not git, so that an unpacked tarball makes
# the same release; git lists a checkout's files.
fixedtext_find_tool(FIXEDTEXT_TAR NAMES gtar tar PACKAGE tar DOC "GNU tar, which makes the source tarball" REQUIRED)
execute_process(COMMAND "${FIXEDTEXT_TAR}" --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
if(NOT tar_version MATCHES "GNU tar")
  message(FATAL_ERROR "fixedtext: the source tarball needs GNU tar (Debian: tar)")
endif()
fixedtext_find_tool(FIXEDTEXT_GZIP NAMES gzip PACKAGE gzip DOC "gzip, which compresses the source tarball" REQUIRED)
if(EXISTS "${PROJECT_SOURCE_DIR}/.git")
  fixedtext_find_tool(FIXEDTEXT_GIT NAMES git PACKAGE git DOC "git, which lists the files of the source tarball"
    NEEDED_BY "the source tarball holds the files git tracks")
endif()

# Signatures: gpg, which must hold the key, and rpmsign; osslsigncode for
# Authenticode. Found in every release, which its tests read, and needed
# where the options ask for signatures.
fixedtext_find_tool(FIXEDTEXT_GPG NAMES gpg PACKAGE gnupg DOC "GnuPG, which signs the release")
fixedtext_find_tool(FIXEDTEXT_RPMSIGN NAMES rpmsign PACKAGE rpm DOC "rpmsign, which signs the release's RPMs")
fixedtext_find_tool(FIXEDTEXT_OSSLSIGNCODE NAMES osslsigncode PACKAGE osslsigncode
  DOC "osslsigncode, which signs the Windows program and installer with Authenticode")
if(FIXEDTEXT_SIGNING_KEY)
  fixedtext_tools_found(found FIXEDTEXT_GPG FIXEDTEXT_RPMSIGN NEEDED_BY "FIXEDTEXT_SIGNING_KEY is set")
  execute_process(COMMAND "${FIXEDTEXT_GPG}" --batch --list-secret-keys "${FIXEDTEXT_SIGNING_KEY}"
    RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
  if(missing)
    message(FATAL_ERROR "fixedtext: GnuPG has no secret key ${FIXEDTEXT_SIGNING_KEY} "
      "(in GNUPGHOME, or GnuPG's default home without it)")
  endif()
endif()
if(FIXEDTEXT_CODE_SIGNING_CERT)
  fixedtext_tools_found(found FIXEDTEXT_OSSLSIGNCODE NEEDED_BY "FIXEDTEXT_CODE_SIGNING_CERT is set")
endif()

# The RPMs, and the apt and dnf repositories.
fixedtext_find_tool(FIXEDTEXT_RPMBUILD NAMES rpmbuild PACKAGE rpm DOC "rpmbuild, which cpack makes the RPMs with"
  NEEDED_BY "the release makes RPMs")
fixedtext_find_tool(FIXEDTEXT_APT_FTPARCHIVE NAMES apt-ftparchive PACKAGE apt-utils
  DOC "apt-ftparchive, which writes the apt repository" NEEDED_BY "the release makes an apt repository")
fixedtext_find_tool(FIXEDTEXT_CREATEREPO NAMES createrepo_c PACKAGE createrepo-c
  DOC "createrepo_c, which writes the dnf repository" NEEDED_BY "the release makes a dnf repository")

# The Windows installer.
foreach(tool IN ITEMS wixl:wixl msibuild:msitools faketime:faketime)
  string(REPLACE ":" ";" tool "${tool}")
  list(GET tool 0 program)
  list(GET tool 1 package)
  string(TOUPPER "${program}" variable)
  fixedtext_find_tool(FIXEDTEXT_${variable} NAMES ${program} PACKAGE ${package}
    DOC "${program}, which makes the Windows installer" NEEDED_BY "the release makes a Windows installer")
endforeach()

# The SBOM.
fixedtext_find_tool(FIXEDTEXT_NODE NAMES node PACKAGE nodejs DOC "Node.js, which writes the release's SBOM"
  NEEDED_BY "the release's SBOM is written with Node.js")
