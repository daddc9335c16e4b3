# The release's signing options, checked before anything is found or made:
# tools.cmake finds what they need, and that GnuPG holds the key.

# Signatures: the fingerprint of a GnuPG key, in the keyring of GNUPGHOME
# (GnuPG's default without it) when the release is built.
set(FIXEDTEXT_SIGNING_KEY "" CACHE STRING
  "The fingerprint of the GnuPG key that signs SHA256SUMS and the source tarball; empty for none")
# The release-signed preset takes the key from the environment, where an
# unset variable would make an unsigned release in the signed one's place.
option(FIXEDTEXT_SIGNING_REQUIRED "Stop at configure unless FIXEDTEXT_SIGNING_KEY is set" OFF)
if(FIXEDTEXT_SIGNING_REQUIRED AND NOT FIXEDTEXT_SIGNING_KEY)
  message(FATAL_ERROR "fixedtext: this release is to be signed, and FIXEDTEXT_SIGNING_KEY is empty: "
    "the release-signed preset takes the key's fingerprint from the environment's FIXEDTEXT_SIGNING_KEY, "
    "and the key from the GnuPG home that GNUPGHOME names (GnuPG's default without it)")
endif()
if(FIXEDTEXT_SIGNING_KEY)
  string(LENGTH "${FIXEDTEXT_SIGNING_KEY}" length)
  if(NOT FIXEDTEXT_SIGNING_KEY MATCHES "^[0-9A-Fa-f]+$" OR NOT length MATCHES "^(40|64)$")
    message(FATAL_ERROR "fixedtext: FIXEDTEXT_SIGNING_KEY is ${FIXEDTEXT_SIGNING_KEY}, "
      "not the fingerprint of a key (40 or 64 hexadecimal digits, without spaces)")
  endif()
endif()

# Authenticode: a code-signing certificate and its key, PEM files, with
# which osslsigncode signs the Windows program (in the ZIP and in the
# installer) and the installer itself.
set(FIXEDTEXT_CODE_SIGNING_CERT "" CACHE FILEPATH
  "The code-signing certificate (PEM) that signs the Windows program and installer; empty for none")
set(FIXEDTEXT_CODE_SIGNING_KEY "" CACHE FILEPATH
  "The key (PEM, without a passphrase) of FIXEDTEXT_CODE_SIGNING_CERT; empty for none")
if(FIXEDTEXT_CODE_SIGNING_CERT OR FIXEDTEXT_CODE_SIGNING_KEY)
  foreach(name IN ITEMS FIXEDTEXT_CODE_SIGNING_CERT FIXEDTEXT_CODE_SIGNING_KEY)
    if(NOT EXISTS "${${name}}" OR IS_DIRECTORY "${${name}}")
      message(FATAL_ERROR "fixedtext: ${name} is \"${${name}}\", not a file: "
        "Authenticode takes both the certificate and its key")
    endif()
  endforeach()
endif()
if(FIXEDTEXT_SIGNING_KEY)
  message(STATUS "fixedtext: signing SHA256SUMS, the source tarball, the RPMs and the repositories "
    "with ${FIXEDTEXT_SIGNING_KEY}")
endif()
if(FIXEDTEXT_CODE_SIGNING_CERT)
  message(STATUS "fixedtext: signing the Windows program and installer with ${FIXEDTEXT_CODE_SIGNING_CERT}")
endif()
