# Makes the release's apt repository in OUTPUT, emptied first: the .debs in
# pool/main/f/fixedtext/; for suite stable, component main, an index of
# each architecture, dists/stable/main/binary-ARCH/Packages and
# Packages.gz; dists/stable/Release, dated EPOCH; and, given KEY, its
# signatures InRelease and Release.gpg, dated EPOCH too. apt-ftparchive
# writes the indexes and Release; it ignores SOURCE_DATE_EPOCH, and writes
# the Date it is given.
#
# Run with cmake -P, given OUTPUT, DEBS (the list), ARCHITECTURES (Debian's
# names), EPOCH, APT_FTPARCHIVE, GZIP, and KEY with GPG, or KEY empty.

cmake_minimum_required(VERSION 3.25)
function(run)
  execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

set(pool pool/main/f/fixedtext)
set(suite "${OUTPUT}/dists/stable")
file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}/${pool}")
foreach(deb IN LISTS DEBS)
  cmake_path(GET deb FILENAME name)
  file(COPY_FILE "${deb}" "${OUTPUT}/${pool}/${name}")
endforeach()
foreach(arch IN LISTS ARCHITECTURES)
  set(index "${suite}/main/binary-${arch}")
  file(MAKE_DIRECTORY "${index}")
  run("${APT_FTPARCHIVE}" --arch "${arch}" packages ${pool} WORKING_DIRECTORY "${OUTPUT}" OUTPUT_FILE "${index}/Packages")
  run("${GZIP}" -9n -c "${index}/Packages" OUTPUT_FILE "${index}/Packages.gz")
endforeach()

set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S UTC" UTC)
list(JOIN ARCHITECTURES " " architectures)
set(release APT::FTPArchive::Release)
# Written beside the suite, which apt-ftparchive lists whole, Release too.
run("${APT_FTPARCHIVE}" -o ${release}::Origin=fixedtext -o ${release}::Label=fixedtext
  -o ${release}::Suite=stable -o ${release}::Codename=stable -o ${release}::Components=main
  "-o" "${release}::Architectures=${architectures}" "-o" "${release}::Date=${date}"
  release . WORKING_DIRECTORY "${suite}" OUTPUT_FILE "${OUTPUT}/Release")
file(RENAME "${OUTPUT}/Release" "${suite}/Release")

# ed25519 signs the same bytes the same way, at SOURCE_DATE_EPOCH.
if(KEY)
  set(gpg "${GPG}" --batch --no-tty --yes --faked-system-time "${EPOCH}!" --local-user "${KEY}")
  run(${gpg} --clearsign --output "${suite}/InRelease" "${suite}/Release")
  run(${gpg} --armor --detach-sign --output "${suite}/Release.gpg" "${suite}/Release")
endif()
