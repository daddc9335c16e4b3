#!/bin/sh
# Checks when chroot.sh skips the tests in a chroot: only when apt could
# not reach Debian's archive, or this machine's sources name none, and
# never under CI=true; that a chroot made the same way is kept, and one
# made another way made again; and which archive a suite comes from: its
# own sources with their updates, else the archive of this machine's
# release. apt-get and mmdebstrap are played by
# commands that print what they would and exit as they would; each case
# that skips runs a test through chroot.sh, which must find the note.
# Usage: chroot_offline.sh CHROOT_SH WORK_DIR
set -u
script=$1 folder=$2
rm -rf "$folder"
mkdir -p "$folder/bin" || exit 1
# apt-get indextargets lists FAKE_SOURCES, a line for each: codename, URI,
# release and component, as chroot.sh asks for them.
cat >"$folder/bin/apt-get" <<'EOF'
#!/bin/sh
[ -z "$FAKE_SOURCES" ] || printf '%b\n' "$FAKE_SOURCES"
EOF
# mmdebstrap notes how it was called, prints FAKE_OUTPUT and, on a
# FAKE_STATUS of 0, makes its target, its fifth argument.
cat >"$folder/bin/mmdebstrap" <<'EOF'
#!/bin/sh
echo "$@" >>"$FAKE_CALLS"
printf '%b\n' "$FAKE_OUTPUT"
[ "$FAKE_STATUS" -ne 0 ] || mkdir -p "$5"
exit "$FAKE_STATUS"
EOF
chmod +x "$folder/bin/apt-get" "$folder/bin/mmdebstrap" || exit 1
chroot="$folder/chroot"
archive=http://archive.invalid/debian
fetch="E: Failed to fetch $archive/dists/bookworm/InRelease "
failed=0

# Each case: its name, CI's value, the suite, the sources apt lists
# (bookworm and its security updates beside trixie, bookworm alone, or
# none), what mmdebstrap prints (\n for a line break) and its status, then
# the status of the make and of a test (- for one that must find no note),
# and how often mmdebstrap ran. The chroot of a case is that of the case
# before; a case named made-SOURCES checks the sources it was made from.
while IFS='|' read -r name ci suite sources output mmdebstrap_status make_status test_status calls; do
    case $sources in
    two) sources="bookworm $archive/ bookworm main\nbookworm-security $archive-security/ bookworm-security main\ntrixie $archive/ trixie main" ;;
    one) sources="bookworm $archive/ bookworm main" ;;
    none) sources="" ;;
    esac
    rm -f "$folder/calls"
    log=$(CI=$ci FAKE_SOURCES=$sources FAKE_OUTPUT=$output FAKE_STATUS=$mmdebstrap_status FAKE_CALLS="$folder/calls" \
        sh "$script" make "$chroot" "$folder/bin/apt-get" "$folder/bin/mmdebstrap" "$suite" i386 cmake,g++,strace \
        --variant=apt 2>&1)
    status=$?
    [ "$status" -eq "$make_status" ] ||
        { echo "$name: the make exited $status, not $make_status: $log"; failed=1; }
    ran=0
    [ ! -f "$folder/calls" ] || ran=$(wc -l <"$folder/calls")
    [ "$ran" -eq "$calls" ] || { echo "$name: mmdebstrap ran $ran times, not $calls"; failed=1; }
    case $name in
    made-*)
        made="--architectures=i386 --include=cmake,g++,strace --variant=apt $suite $chroot/root.new"
        case $name in
        made-own) made="$made deb $archive/ bookworm main deb $archive-security/ bookworm-security main" ;;
        made-archive) made="$made deb $archive/ trixie main" ;;
        esac
        [ "$(cat "$folder/calls")" = "$made" ] ||
            { echo "$name: mmdebstrap was called as: $(cat "$folder/calls"), not $made"; failed=1; }
        ;;
    esac
    if [ "$test_status" = - ]; then
        [ ! -f "$chroot/not-made" ] || { echo "$name: the make left a note: $log"; failed=1; }
        continue
    fi
    log=$(sh "$script" run "$chroot" "$folder/run" run source cmake tests.json 2>&1)
    status=$?
    case $status:$log in
    77:"the $suite i386 chroot is not made: "*"; skipping the tests in it") ;;
    *) echo "$name: a test exited $status, not 77: $log"; failed=1 ;;
    esac
done <<CASES
made-own||bookworm|two|I: success|0|0|-|1
kept||bookworm|two|E: mmdebstrap failed to run|1|0|-|0
kept_under_ci|true|bookworm|two|E: mmdebstrap failed to run|1|0|-|0
other_sources||bookworm|one|I: success|0|0|-|1
made-archive||trixie|one|I: success|0|0|-|1
no_sources||bookworm|none|I: success|0|77|77|0
no_sources_under_ci|true|bookworm|none|I: success|0|1|-|0
unresolved||bookworm|two|${fetch} Temporary failure resolving 'archive.invalid'\nE: mmdebstrap failed to run|25|77|77|1
refused||bookworm|two|${fetch} Could not connect to archive.invalid:80 (192.0.2.1). - connect (111: Connection refused)|25|77|77|1
timed_out||bookworm|two|${fetch} Could not connect to archive.invalid:80 (192.0.2.1), connection timed out|25|77|77|1
broken_download||bookworm|two|E: Failed to fetch $archive/pool/main/c/cmake/cmake_3.25.1-1_i386.deb  Connection failed [IP: 192.0.2.1 80]|25|77|77|1
refused_under_ci|true|bookworm|two|${fetch} Could not connect to archive.invalid:80 (192.0.2.1). - connect (111: Connection refused)|25|1|-|1
not_found||bookworm|two|${fetch} 404  Not Found [IP: 192.0.2.1 80]|25|1|-|1
no_such_package||bookworm|two|E: Unable to locate package strace|25|1|-|1
no_reason||bookworm|two|E: mmdebstrap failed to run|25|1|-|1
CASES
exit "$failed"
