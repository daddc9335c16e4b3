# Makes the release's dnf repository in OUTPUT, emptied first: the RPMs in
# packages/, and repodata/ over them, written by createrepo_c at revision
# EPOCH and dated EPOCH; each RPM's time, which primary.xml records, EPOCH
# too. Given KEY, repodata/repomd.xml.asc, its signature, dated EPOCH.
#
# Run with cmake -P, given OUTPUT, RPMS (the list), EPOCH, CREATEREPO,
# TOUCH, and KEY with GPG, or KEY empty.

cmake_minimum_required(VERSION 3.25)
function(run)
  execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}/packages")
foreach(rpm IN LISTS RPMS)
  cmake_path(GET rpm FILENAME name)
  file(COPY_FILE "${rpm}" "${OUTPUT}/packages/${name}")
  run("${TOUCH}" -d "@${EPOCH}" "${OUTPUT}/packages/${name}")
endforeach()
# Gzip, and no SQLite databases, which dnf does not read; the names without
# their digests, so that the release can list them.
run("${CREATEREPO}" --quiet --revision "${EPOCH}" --set-timestamp-to-revision --simple-md-filenames
  --no-database --general-compress-type=gz "${OUTPUT}")

# ed25519 signs the same bytes the same way, at SOURCE_DATE_EPOCH.
if(KEY)
  run("${GPG}" --batch --no-tty --yes --faked-system-time "${EPOCH}!" --local-user "${KEY}"
    --armor --detach-sign --output "${OUTPUT}/repodata/repomd.xml.asc" "${OUTPUT}/repodata/repomd.xml")
endif()
