# Sourced by the tests that make the release twice more from its own source
# tarball, side by side, each signed alike; they set cmake, tarball and
# work first.
#   signed_twice OPTION...  makes them in $work/one and $work/two with the
#                           release preset and the OPTIONs, without tests,
#                           and sets one and two to their release folders
#                           and listed to the paths of the first's files;
#                           exits where either fails
#   same_files              sets status to 1, naming each, where the two
#                           hold other files or a file differs

make_release() {
    name=$1
    shift
    mkdir -p "$work/$name" || return 1
    (
        cd "$work/$name" && tar -xzf "$tarball" && cd fixedtext-* &&
            "$cmake" --preset release -DBUILD_TESTING=OFF "$@" && "$cmake" --build --preset release
    ) >"$work/$name/log" 2>&1 || { cat "$work/$name/log"; echo "the signed release in $work/$name failed"; return 1; }
}

signed_twice() {
    make_release one "$@" &
    first=$!
    make_release two "$@" &
    second=$!
    made=0
    wait "$first" || made=1
    wait "$second" || made=1
    [ "$made" -eq 0 ] || exit 1
    one=$(echo "$work"/one/fixedtext-*/build/release)
    two=$(echo "$work"/two/fixedtext-*/build/release)
    listed=$(cd "$one" && find . -type f | sed 's,^\./,,' | sort)
}

same_files() {
    [ "$(cd "$two" && find . -type f | sed 's,^\./,,' | sort)" = "$listed" ] ||
        { echo "$two holds other files than $one"; status=1; }
    for file in $listed; do
        cmp -s "$one/$file" "$two/$file" || { echo "signed twice, $file differs"; status=1; }
    done
}
