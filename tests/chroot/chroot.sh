#!/bin/sh
# The i386 chroot of the tests, and the default workflow run in it.
#
# make: MMDEBSTRAP makes FOLDER/root, Debian's SUITE for i386 with the
# packages of the LINEs of doc/prerequisites, from the Debian archive of
# this machine's apt sources, as APT_GET lists them; FOLDER/made records
# how, so that a chroot made the same way is kept. Where the archive cannot
# be reached, and only there, it leaves a note saying so and exits 77, and
# each run finds the note and exits 77 too, which CTest counts as skipped;
# not under CI=true, where the archive must be reached.
#
# run: copies the source's files into the chroot, as the source tarball
# holds them, and runs the default preset's workflow there, in a mount
# namespace of its own that has the chroot's /proc and /dev/pts, under
# PERSONALITY (such as linux32) if given; then checks with
# suite_results.cmake that it ran the tests of EXPECTED by name, and passed
# every one. WORK is a folder of the run's own, outside the chroot, for the
# workflow's log.
#
# list: configures and builds the default preset of SOURCE_DIR in WORK/build
# on this machine, and writes its tests to WORK/tests.json, which a run
# expects: this build's own list would rewrite its test log.
#
# Usage: chroot.sh make FOLDER APT_GET MMDEBSTRAP SUITE PREREQUISITES LINE...
#        chroot.sh run FOLDER WORK NAME SOURCE_DIR CMAKE EXPECTED [PERSONALITY]
#        chroot.sh list WORK SOURCE_DIR CMAKE CTEST
set -u
mode=$1 folder=$2
shift 2
root="$folder/root"
note="$folder/not-made"

case $mode in
list)
    source=$1 cmake=$2 ctest=$3
    rm -rf "$folder" && mkdir -p "$folder" || exit 1
    { "$cmake" -S "$source" --preset default -B "$folder/build" && "$cmake" --build "$folder/build"; } \
        </dev/null >"$folder/build.log" 2>&1 || { cat "$folder/build.log"; exit 1; }
    "$ctest" --test-dir "$folder/build" --show-only=json-v1 >"$folder/tests.json"
    ;;
make)
    apt_get=$1 mmdebstrap=$2 suite=$3 prerequisites=$4
    shift 4
    rm -f "$note"
    packages=$(for line in "$@"; do sed -n "s/^$line://p" "$prerequisites"; done | xargs | tr ' ' ,)
    # Debian's archive as apt reads this machine's sources, in their order:
    # a line for each of SUITE's releases (its updates and security too)
    # and component, as apt lists an index for each architecture.
    sources=$("$apt_get" indextargets --format '$(CODENAME) $(REPO_URI) $(RELEASE) $(COMPONENT)' \
        'Origin: Debian' 'Identifier: Packages' |
        awk -v suite="$suite" '$1 == suite || index($1, suite "-") == 1 {
            line = "deb " $2 " " $3 " " $4
            if (!seen[line]++) print line
        }')
    if [ -z "$sources" ]; then
        reason="this machine's apt sources name no Debian archive for $suite, or apt-get update has not read it"
    else
        made=$(printf '%s\n' "--variant=apt --architectures=i386 --include=$packages $suite" "$sources")
        if [ -d "$root" ] && [ "$(cat "$folder/made" 2>/dev/null)" = "$made" ]; then
            echo "kept the chroot made before: $made"
            exit 0
        fi
        # Nothing is mounted in the chroot but in a run's own namespace;
        # --one-file-system leaves alone whatever else would be.
        rm -rf --one-file-system "$root" "$root.new" "$folder/made" || exit 1
        mkdir -p "$folder" || exit 1
        # Each source line one argument.
        set -f
        IFS='
'
        set -- $sources
        unset IFS
        set +f
        "$mmdebstrap" --variant=apt --architectures=i386 --include="$packages" "$suite" "$root.new" "$@" \
            </dev/null >"$folder/mmdebstrap.log" 2>&1
        status=$?
        cat "$folder/mmdebstrap.log"
        if [ "$status" -eq 0 ]; then
            mv "$root.new" "$root" && printf '%s\n' "$made" >"$folder/made"
            exit
        fi
        rm -rf --one-file-system "$root.new"
        # apt names the reason of each download that failed, after the URL:
        # a name that did not resolve, or a host it could not connect to
        # (refused, timed out, no route) or whose connection broke.
        reason=$(sed -n 's/^[EW]: Failed to fetch [^ ]*  \(.*\)/\1/p' "$folder/mmdebstrap.log" |
            grep -E "^(Temporary failure resolving|Could not resolve|Could not connect to|Unable to connect to|Connection failed|Connection timed out)" |
            head -n 1)
        [ -n "$reason" ] || exit 1
        reason="apt could not reach Debian's archive ($reason)"
    fi
    if [ "${CI:-}" = true ]; then
        echo "$reason, which CI must reach"
        exit 1
    fi
    echo "the i386 chroot is not made: $reason; skipping the tests in it" >"$note"
    cat "$note"
    exit 77
    ;;
run)
    work=$1 name=$2 source=$3 cmake=$4 expected=$5 personality=${6:-}
    if [ -f "$note" ]; then
        cat "$note"
        exit 77
    fi
    [ -f "$folder/made" ] || { echo "no chroot in $root: its fixture did not run"; exit 1; }
    # The files of the source and their MANIFEST, as the source tarball
    # takes them (cmake/scripts/source_lists.cmake).
    copy="$root/root/$name"
    rm -rf "$copy" "$work" && mkdir -p "$copy" "$work" || exit 1
    "$cmake" "-DSOURCE_DIR=$source" "-DMANIFEST=$copy/MANIFEST" "-DTAR_LIST=$work/files" \
        -P "$source/cmake/scripts/source_lists.cmake" &&
        tar -C "$source" --no-recursion -T "$work/files" -cf - | tar -C "$copy" -xf - || exit 1
    # The mounts are made in a mount namespace of the run's own, with
    # private propagation, so that they end with it and nothing of this
    # machine changes; devpts a new instance, whose ptmx /dev/ptmx opens.
    $personality unshare --mount --propagation private sh -c '
        mount -t proc proc "$1/proc" &&
        mount -t devpts -o newinstance,ptmxmode=0666 devpts "$1/dev/pts" &&
        exec chroot "$@"' sh "$root" \
        env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root sh -c '
            cd "$1" || exit
            echo "uname -m: $(uname -m)"
            cmake --workflow --preset default
            status=$?
            ctest --preset default --show-only=json-v1 >tests.json
            exit "$status"' sh "/root/$name" \
        </dev/null >"$work/workflow.log" 2>&1
    status=$?
    cat "$work/workflow.log"
    # The tests by name, even when some failed, so that they are named.
    "$cmake" "-DEXPECTED=$expected" "-DLISTED=$copy/tests.json" "-DLOG=$work/workflow.log" \
        -P "$(dirname "$0")/suite_results.cmake" || status=1
    [ "$status" -eq 0 ] || { echo "the default workflow failed in the i386 chroot${personality:+ under $personality}"; exit 1; }
    ;;
*)
    echo "usage: chroot.sh make FOLDER APT_GET MMDEBSTRAP SUITE PREREQUISITES LINE... | run FOLDER WORK NAME SOURCE_DIR CMAKE EXPECTED [PERSONALITY] | list WORK SOURCE_DIR CMAKE CTEST" >&2
    exit 2
    ;;
esac
