# Sourced by the tests that make the release again from its own source
# tarball and compare release folders. Each runs in the environment its
# caller sets, which is what those tests vary: umask, time zone, locale,
# generator, host name.
#   release_unpack TARBALL FOLDER [TAR_OPTION...]
#       unpacks TARBALL into FOLDER, made first, with tar given the
#       TAR_OPTIONs, and sets tree to the source folder it holds
#   release_build CMAKE TREE [OPTION...]
#       configures the release preset in TREE, without tests, cmake given
#       the OPTIONs, and builds it: the release is TREE/build/release
#   release_from_tarball CMAKE TARBALL FOLDER [OPTION...]
#       both, their output in FOLDER/log, shown where either fails; sets
#       tree
#   release_folders_differ ONE TWO [IGNORED]
#       compares the release folders ONE and TWO, but for the files whose
#       paths in them match the extended regular expression IGNORED:
#       returns 0 where they hold the same files, byte for byte; else
#       names each file that one holds and the other not, and each that
#       differs, shown by diffoscope where it is found (Debian:
#       diffoscope-minimal), and returns 1

release_unpack() {
    mkdir -p "$2" || return 1
    release_tarball=$1 release_folder=$2
    shift 2
    tar -xzf "$release_tarball" -C "$release_folder" "$@" || return 1
    tree=$(echo "$release_folder"/fixedtext-*)
    [ -d "$tree" ] || { echo "$release_tarball holds no folder fixedtext-*"; return 1; }
}

release_build() {
    (
        release_cmake=$1
        cd "$2" || exit 1
        shift 2
        "$release_cmake" --preset release -DBUILD_TESTING=OFF "$@" && "$release_cmake" --build --preset release
    )
}

release_from_tarball() {
    release_cmake=$1 release_tarball=$2 release_folder=$3
    shift 3
    mkdir -p "$release_folder" || return 1
    { release_unpack "$release_tarball" "$release_folder" && release_build "$release_cmake" "$tree" "$@"; } \
        >"$release_folder/log" 2>&1 ||
        { cat "$release_folder/log"; echo "the release in $release_folder failed"; return 1; }
}

# The files of the folder $1, a path a line, but those that match $2.
release_files() {
    (cd "$1" && find . -type f | sed 's,^\./,,' | grep -Ev "$2" | LC_ALL=C sort)
}

release_folders_differ() {
    release_ignored=${3:-'^$'}
    release_one=$(release_files "$1" "$release_ignored") && release_two=$(release_files "$2" "$release_ignored") ||
        return 1
    release_differ=0
    for file in $release_one; do
        printf '%s\n' "$release_two" | grep -Fqx "$file" || { echo "$file is in $1, not in $2"; release_differ=1; }
    done
    for file in $release_two; do
        printf '%s\n' "$release_one" | grep -Fqx "$file" || { echo "$file is in $2, not in $1"; release_differ=1; }
    done
    release_diffoscope=$(command -v diffoscope)
    for file in $release_one; do
        if [ ! -f "$2/$file" ] || cmp -s "$1/$file" "$2/$file"; then
            continue
        fi
        echo "$file differs between $1 and $2"
        release_differ=1
        if [ -n "$release_diffoscope" ]; then
            "$release_diffoscope" --no-progress --max-text-report-size 65536 --text - "$1/$file" "$2/$file"
        else
            echo "  (diffoscope is not found, Debian: diffoscope-minimal; it would show how)"
        fi
    done
    return "$release_differ"
}
