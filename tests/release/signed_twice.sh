# Sourced by the tests that make the release twice more from its own source
# tarball, side by side, each signed alike; they set cmake, tarball and
# work first. On release_from_tarball.sh, which it sources.
#   signed_twice OPTION...  makes them in $work/one and $work/two with the
#                           release preset and the OPTIONs, without tests,
#                           and sets one and two to their release folders
#                           and listed to the paths of the first's files;
#                           exits where either fails
#   same_files              sets status to 1, naming each, where the two
#                           hold other files or a file differs, which
#                           diffoscope shows where it is found

. "$(dirname "$0")/release_from_tarball.sh"

signed_twice() {
    release_from_tarball "$cmake" "$tarball" "$work/one" "$@" &
    first=$!
    release_from_tarball "$cmake" "$tarball" "$work/two" "$@" &
    second=$!
    made=0
    wait "$first" || made=1
    wait "$second" || made=1
    [ "$made" -eq 0 ] || exit 1
    one=$(echo "$work"/one/fixedtext-*/build/release)
    two=$(echo "$work"/two/fixedtext-*/build/release)
    listed=$(release_files "$one" '^$')
}

same_files() {
    release_folders_differ "$one" "$two" || status=1
}
