#!/bin/sh
# The chroots of the tests, and what runs in them.
#
# make: MMDEBSTRAP makes FOLDER/root, Debian's SUITE for ARCH with the
# comma-separated PACKAGES, given the OPTIONs (its variant, hooks), from
# the Debian archive of this machine's apt sources, as APT_GET lists them:
# SUITE's own entries where there are any, else the archive of this
# machine's release with SUITE. FOLDER/made records how, so that a chroot
# made the same way is kept. Where the archive cannot be reached, and only
# there, it leaves a note saying so and exits 77, and each run finds the
# note and exits 77 too, which CTest counts as skipped; not under CI=true,
# where the archive must be reached.
#
# run: copies the source's files into the chroot, as the source tarball
# holds them, and runs the default preset's workflow there as root, under
# PERSONALITY (such as linux32) if given; then checks with
# suite_results.cmake that it ran the tests of EXPECTED by name, and passed
# every one. WORK is a folder of the run's own, outside the chroot, for the
# workflow's log.
#
# readme: the same copy, owned by the chroot's user newcomer, who runs the
# README's BUILD command and then its TEST command there: the first must
# end by writing the text of OUTPUT, and the second must pass every test
# it has; a test of EXPECTED that it lacks must be one that configure says
# it leaves out (suite_results.cmake).
#
# package: builds the source package of SOURCE_PACKAGES (the .dsc of a
# folder, with its tarballs) in the chroot as newcomer, with only its
# Build-Depends installed beside the chroot's own packages, then installs
# lintian and blhc and runs DEBIAN_PACKAGE's checks of them there. It uses
# the chroot up: the next make makes it again.
#
# Every run is in a mount namespace of its own that has the chroot's /proc
# and /dev/pts, so that nothing of this machine is mounted.
#
# list: configures and builds the default preset of SOURCE_DIR in WORK/build
# on this machine, and writes its tests to WORK/tests.json, which a run
# expects: this build's own list would rewrite its test log.
#
# Usage: chroot.sh make FOLDER APT_GET MMDEBSTRAP SUITE ARCH PACKAGES [OPTION...]
#        chroot.sh run FOLDER WORK NAME SOURCE_DIR CMAKE EXPECTED [PERSONALITY]
#        chroot.sh readme FOLDER WORK NAME SOURCE_DIR CMAKE EXPECTED OUTPUT BUILD TEST
#        chroot.sh package FOLDER WORK SOURCE_PACKAGES DEBIAN_PACKAGE
#        chroot.sh list WORK SOURCE_DIR CMAKE CTEST
set -u
mode=$1 folder=$2
shift 2
root="$folder/root"
note="$folder/not-made"

# Skips a run where the make left its note, and fails one without a chroot.
made() {
    if [ -f "$note" ]; then
        cat "$note"
        exit 77
    fi
    [ -f "$folder/made" ] || { echo "no chroot in $root: its fixture did not run"; exit 1; }
}

# The files of the source and their MANIFEST, as the source tarball takes
# them (cmake/scripts/source_lists.cmake), copied to the chroot's folder
# COPY; WORK, outside the chroot, is emptied for the run's logs.
copy_source() {
    copy=$1 work=$2 source=$3 cmake=$4
    rm -rf "$copy" "$work" && mkdir -p "$copy" "$work" || exit 1
    "$cmake" "-DSOURCE_DIR=$source" "-DMANIFEST=$copy/MANIFEST" "-DTAR_LIST=$work/files" \
        -P "$source/cmake/scripts/source_lists.cmake" &&
        tar -C "$source" --no-recursion -T "$work/files" -cf - | tar -C "$copy" -xf - || exit 1
}

# Runs COMMAND in the chroot, in a mount namespace of its own with private
# propagation, so that its mounts end with it and nothing of this machine
# changes; devpts a new instance, whose ptmx /dev/ptmx opens. As USER
# (root or newcomer), with an empty environment but PATH and HOME.
in_chroot() {
    user=$1
    shift
    home=/root ids=
    if [ "$user" != root ]; then
        home=/home/$user ids="setpriv --reuid=$user --regid=$user --init-groups"
    fi
    $personality unshare --mount --propagation private sh -c '
        mount -t proc proc "$1/proc" &&
        mount -t devpts -o newinstance,ptmxmode=0666 devpts "$1/dev/pts" &&
        exec chroot "$@"' sh "$root" \
        $ids env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$home" "$@" </dev/null
}

# Fails unless the run's tests are EXPECTED's, by name (with ALLOW_MISSING,
# all but those configure left out), and every one passed.
results() {
    expected=$1 listed=$2 log=$3 allow_missing=$4
    "$cmake" "-DEXPECTED=$expected" "-DLISTED=$listed" "-DLOG=$log" "-DALLOW_MISSING=$allow_missing" \
        -P "$(dirname "$0")/suite_results.cmake"
}

personality=
case $mode in
list)
    source=$1 cmake=$2 ctest=$3
    rm -rf "$folder" && mkdir -p "$folder" || exit 1
    { "$cmake" -S "$source" --preset default -B "$folder/build" && "$cmake" --build "$folder/build"; } \
        </dev/null >"$folder/build.log" 2>&1 || { cat "$folder/build.log"; exit 1; }
    "$ctest" --test-dir "$folder/build" --show-only=json-v1 >"$folder/tests.json"
    ;;
make)
    apt_get=$1 mmdebstrap=$2 suite=$3 arch=$4 packages=$5
    shift 5
    rm -f "$note"
    # Debian's archive as this machine's apt sources name it for SUITE.
    sources=$(sh "$(dirname "$0")/../../cmake/scripts/chroot.sh" sources "$apt_get" "$suite")
    if [ -z "$sources" ]; then
        reason="this machine's apt sources name no Debian archive, or apt-get update has not read them"
    else
        made=$(printf '%s\n' "--architectures=$arch --include=$packages $* $suite" "$sources")
        if [ -d "$root" ] && [ "$(cat "$folder/made" 2>/dev/null)" = "$made" ]; then
            echo "kept the chroot made before: $made"
            exit 0
        fi
        # Nothing is mounted in the chroot but in a run's own namespace;
        # --one-file-system leaves alone whatever else would be.
        rm -rf --one-file-system "$root" "$root.new" "$folder/made" || exit 1
        mkdir -p "$folder" || exit 1
        # The options, then the suite, the target and each source line, one
        # argument each.
        set -f
        IFS='
'
        set -- "$@" "$suite" "$root.new" $sources
        unset IFS
        set +f
        "$mmdebstrap" --architectures="$arch" --include="$packages" "$@" \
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
    echo "the $suite $arch chroot is not made: $reason; skipping the tests in it" >"$note"
    cat "$note"
    exit 77
    ;;
run)
    work=$1 name=$2 source=$3 cmake=$4 expected=$5 personality=${6:-}
    made
    copy_source "$root/root/$name" "$work" "$source" "$cmake"
    in_chroot root sh -c '
        cd "$1" || exit
        echo "uname -m: $(uname -m)"
        cmake --workflow --preset default
        status=$?
        ctest --preset default --show-only=json-v1 >tests.json
        exit "$status"' sh "/root/$name" >"$work/workflow.log" 2>&1
    status=$?
    cat "$work/workflow.log"
    # The tests by name, even when some failed, so that they are named.
    results "$expected" "$root/root/$name/tests.json" "$work/workflow.log" OFF || status=1
    [ "$status" -eq 0 ] || { echo "the default workflow failed in the chroot${personality:+ under $personality}"; exit 1; }
    ;;
readme)
    work=$1 name=$2 source=$3 cmake=$4 expected=$5 output=$6 build=$7 test=$8
    made
    copy="$root/home/newcomer/$name"
    copy_source "$copy" "$work" "$source" "$cmake"
    chroot "$root" chown -R newcomer:newcomer "/home/newcomer/$name" || exit 1
    in_chroot newcomer sh -c '
        cd "$1" || exit
        echo "\$ $2"
        sh -c "$2" >build.out
        status=$?
        cat build.out
        echo
        [ "$status" -eq 0 ] || exit "$status"
        echo "\$ $3"
        sh -c "$3"
        status=$?
        ctest --preset default --show-only=json-v1 >tests.json
        exit "$status"' sh "/home/newcomer/$name" "$build" "$test" >"$work/readme.log" 2>&1
    status=$?
    cat "$work/readme.log"
    [ "$status" -eq 0 ] || { echo "the README's commands failed in the chroot as newcomer"; exit 1; }
    size=$(wc -c <"$output")
    tail -c "$size" "$copy/build.out" | cmp -s - "$output" ||
        { echo "the README's build command did not end by writing the text of $output"; exit 1; }
    echo "the README's build command wrote the text of $output"
    results "$expected" "$copy/tests.json" "$work/readme.log" ON
    ;;
package)
    work=$1 packages=$2 debian_package=$3
    made
    # The build installs packages in the chroot: the next make makes it anew.
    rm -f "$folder/made"
    dsc=$(find "$packages" -maxdepth 1 -name '*.dsc')
    [ -f "$dsc" ] || { echo "no single source package in $packages"; exit 1; }
    copy="$root/home/newcomer/package"
    rm -rf "$copy" "$work" && mkdir -p "$copy" "$work" || exit 1
    # The .dsc with the tarballs it names, and the script of the checks.
    cp "$dsc" $(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]* [0-9]* //p' "$dsc" | sed "s|^|$packages/|") \
        "$debian_package" "$copy" || exit 1
    chroot "$root" chown -R newcomer:newcomer /home/newcomer/package || exit 1
    dsc=$(basename "$dsc") script=$(basename "$debian_package") jobs=4
    {
        # mmdebstrap leaves no package lists behind.
        in_chroot root apt-get update -q &&
            in_chroot root apt-get build-dep -q -y --no-install-recommends "/home/newcomer/package/$dsc" &&
            in_chroot newcomer sh -c '
                cd /home/newcomer/package && dpkg-source -x "$1" source || exit
                # The log starts with the parallel jobs, which blhc reads.
                echo "DEB_BUILD_OPTIONS=parallel=$2" >build.log
                cd source && dpkg-buildpackage -us -uc -J"$2" >>../build.log 2>&1 ||
                    { cat ../build.log; exit 1; }' sh "$dsc" "$jobs" &&
            echo "built with its Build-Depends alone" &&
            in_chroot root apt-get install -q -y --no-install-recommends lintian blhc
    } >"$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the package did not build in the chroot"; exit 1; }
    grep -x "built with its Build-Depends alone" "$work/build.log"
    status=0
    for check in lintian blhc; do
        echo "$check $(in_chroot root dpkg-query -W -f '${Version}' "$check"):"
        in_chroot newcomer sh "/home/newcomer/package/$script" "$check" /home/newcomer/package || status=1
    done
    exit "$status"
    ;;
*)
    echo "usage: chroot.sh make FOLDER APT_GET MMDEBSTRAP SUITE ARCH PACKAGES [OPTION...] | run FOLDER WORK NAME SOURCE_DIR CMAKE EXPECTED [PERSONALITY] | readme FOLDER WORK NAME SOURCE_DIR CMAKE EXPECTED OUTPUT BUILD TEST | package FOLDER WORK SOURCE_PACKAGES DEBIAN_PACKAGE | list WORK SOURCE_DIR CMAKE CTEST" >&2
    exit 2
    ;;
esac
