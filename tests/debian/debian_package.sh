#!/bin/sh
# The source tarball packaged as a Debian maintainer would, with the debian/
# folder given, and checked with Debian's own tools, a step for each test:
#   build      makes the source tarball as the release does, from its own
#              target in a release build, as the orig tarball, adds debian/
#              with a debian/changelog of upstream's version and date,
#              and builds the source and binary packages, every test run
#   blhc       the build log: every command given the hardening flags
#   lintian    the source and binary packages
#   reprotest  two builds from the source package, in different
#              environments, give the same binary packages
#   cross      a binary build for ARCH with the cross compiler and
#              without the tests, which cannot run here: its package is
#              named for ARCH, its program is the one of ARCH's row
#              (elf_hardening.sh, given the row's columns); nocheck
#              leaves the tests out of the build, as the rules say
# WORK holds them all, with the log of each step; the reprotest step
# leaves out the VARIATIONs given.
# Usage: debian_package.sh build WORK SOURCE_DIR DEBIAN_DIR VERSION CMAKE
#        debian_package.sh blhc|lintian WORK
#        debian_package.sh reprotest WORK [VARIATION...]
#        debian_package.sh cross WORK ARCH ELF_HARDENING READELF ELF_HARDENING_ARGUMENT...
set -u
step=$1 work=$2
shift 2
log=$work/$step.log
cd "$work" 2>/dev/null || [ "$step" = build ] || { echo "no $work: the build step made nothing"; exit 1; }
fail() { printf '%s\n' "$*"; exit 1; }
# Runs a command into the step's log, shown only if it fails.
quietly() { "$@" >>"$log" 2>&1 || { cat "$log"; fail "failed: $*"; }; }
# The one file that matches, or a failure.
one() {
    [ "$#" -eq 1 ] && [ -e "$1" ] || { echo "not one file named $1 in $work" >&2; return 1; }
    printf '%s\n' "$1"
}

case $step in
build)
    source_dir=$1 debian_dir=$2 version=$3 cmake=$4 jobs=4
    rm -rf "$work"
    mkdir -p "$work" && cd "$work" || exit 1
    log=$work/source.log
    # debian/changelog is made from upstream's: its version, revision 1, and
    # its date, signed by debian/control's Maintainer, so that a new version
    # needs nothing here.
    upstream=$(dpkg-parsechangelog -l "$source_dir/changelog" -S Version) &&
        date=$(dpkg-parsechangelog -l "$source_dir/changelog" -S Date) || exit 1
    [ "$upstream" = "$version" ] || fail "the changelog is of $upstream, upstream's version is $version"
    maintainer=$(sed -n 's/^Maintainer: //p' "$debian_dir/control")
    [ -n "$maintainer" ] || fail "$debian_dir/control names no Maintainer"
    quietly "$cmake" -S "$source_dir" -B release -DFIXEDTEXT_RELEASE=ON -DBUILD_TESTING=OFF \
        "-DFIXEDTEXT_RELEASE_DIR=$work/release-out"
    quietly "$cmake" --build release --target release_source
    cp "release/source/fixedtext-$version.tar.gz" "fixedtext_$version.orig.tar.gz" &&
        tar -xzf "fixedtext_$version.orig.tar.gz" &&
        cp -R "$debian_dir" "fixedtext-$version/debian" &&
        printf 'fixedtext (%s-1) unstable; urgency=medium\n\n  * Initial release.\n\n -- %s  %s\n' \
            "$version" "$maintainer" "$date" >"fixedtext-$version/debian/changelog" || exit 1
    # The log starts with the build's parallel jobs, as sbuild's does: blhc
    # reads from it how far apart a command and its message may be.
    log=$work/build.log
    echo "DEB_BUILD_OPTIONS=parallel=$jobs" >"$log"
    cd "fixedtext-$version" && quietly dpkg-buildpackage -us -uc -J"$jobs"
    ;;
blhc)
    build_log=$(one ./build.log) || exit 1
    blhc --all "$build_log" || fail "blhc finds commands without the hardening flags in $work/build.log"
    ;;
lintian)
    changes=$(one ./fixedtext_*_"$(dpkg --print-architecture)".changes) || exit 1
    # lintian leaves temporary files behind: in a folder of its own.
    rm -rf tmp-lintian && mkdir tmp-lintian || exit 1
    # Suppressed: what only this packaging could mend, not upstream.
    #   debian-watch-file-is-missing, upstream-metadata-file-is-missing:
    #     the packaging knows no place upstream publishes its releases in;
    #   initial-upload-closes-no-bugs: its first upload, for no ITP bug.
    TMPDIR=$work/tmp-lintian lintian --pedantic -E --display-info --fail-on error,warning \
        --suppress-tags debian-watch-file-is-missing,upstream-metadata-file-is-missing,initial-upload-closes-no-bugs \
        "$changes" >"$log" 2>&1
    status=$?
    cat "$log"
    [ "$status" -eq 0 ] || fail "lintian finds errors or warnings, or cannot check $changes"
    # Accepted, by name, the hints that no one packaging clears under the
    # lintian of Debian 12, Debian 13 and unstable alike; they are judged
    # here, from the output, as lintian suppresses no unused-override:
    #   unused-override of the one of the static PIE's two tags that this
    #     lintian does not give (upstream's override says why it has both);
    #     both unused is a fault;
    #   out-of-date-standards-version: each lintian knows the
    #     Standards-Versions up to its own alone;
    #   package-uses-old-debhelper-compat-version: Debian 12's debhelper
    #     has no compat 14;
    #   redundant-priority-optional-field, redundant-rules-requires-root-no-field:
    #     dpkg takes these values by default from 1.22.13 on, Debian 12's
    #     does not: without the fields, its lintian warns recommended-field
    #     and gives silent-on-rules-requiring-root.
    # Any other tag, of any severity, fails.
    awk '
        /^[EWIPX]: / {
            line = $0
            sub(/^.: [^:]*: /, "")
            if ($1 == "unused-override" &&
                ($2 == "shared-library-lacks-prerequisites" || $2 == "statically-linked-binary")) {
                if (++unused == 2) { print "both overrides of the static PIE are unused"; bad = 1 }
                next
            }
            if ($1 == "out-of-date-standards-version" || $1 == "package-uses-old-debhelper-compat-version" ||
                $1 == "redundant-priority-optional-field" || $1 == "redundant-rules-requires-root-no-field")
                next
            print "not accepted: " line
            bad = 1
        }
        END { exit bad }
    ' "$log" || fail "lintian gives tags that this packaging does not accept"
    ;;
reprotest)
    dsc=$(one ./fixedtext_*.dsc) || exit 1
    rm -rf reprotest && mkdir -p reprotest/tmp || exit 1
    variations=+all
    for variation in "$@"; do variations="$variations,-$variation"; done
    TMPDIR=$work/reprotest/tmp reprotest --verbosity=1 --variations="$variations" \
        --store-dir=reprotest/artifacts "$dsc" -- null >"$log" 2>&1 ||
        { cat "$log"; fail "reprotest: the two builds differ, or one failed"; }
    # What each build varied, and the verdict.
    grep '^INFO:reprotest:build "' "$log"
    sed -n '/^==*$/,$p' "$log"
    ;;
cross)
    arch=$1 elf_hardening=$2 readelf=$3
    shift 3
    dsc=$(one ./fixedtext_*.dsc) || exit 1
    rm -rf "$arch" && mkdir "$arch" || exit 1
    log=$work/$arch/build.log
    quietly dpkg-source -x "$dsc" "$arch/source"
    (cd "$arch/source" && quietly env DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -a"$arch" -Pnocheck -B -us -uc) ||
        exit 1
    package=$(one "$arch"/fixedtext_*_"$arch".deb) || exit 1
    quietly dpkg-deb -x "$package" "$arch/installed"
    sh "$elf_hardening" "$readelf" "$arch/installed/usr/bin/fixedtext" "$@"
    ;;
*)
    fail "unknown step $step"
    ;;
esac
