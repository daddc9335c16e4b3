#!/bin/sh
# Makes the release twice more from its own source tarball, unpacked into
# folders of different names and depths, at another time, under other time
# zones, locales and umasks, without a signing key, and fails unless both
# hold the same files as the release, byte for byte, but its signatures,
# naming each file that differs; of a signed release, those that signing
# leaves alone; diffoscope shows how a file differs, where it is found
# (release_from_tarball.sh).
# Usage: reproducible_release.sh CMAKE SOURCE_TARBALL RELEASE_DIR WORK_DIR
set -u
[ "$#" -eq 4 ] || { echo "usage: $0 CMAKE SOURCE_TARBALL RELEASE_DIR WORK_DIR" >&2; exit 2; }
cmake=$1 tarball=$2 release=$3 work=$4
rm -rf "$work"
mkdir -p "$work" || exit 1

# A locale other than C where one can be made, in the work folder.
locale=C.UTF-8
if localedef -i de_DE -f UTF-8 "$work/de_DE.UTF-8" 2>/dev/null; then
    locale=de_DE.UTF-8
fi

. "$(dirname "$0")/release_from_tarball.sh"

# NAME UMASK TZ LC_ALL: unpack into WORK_DIR/NAME, under UMASK, and make the release there.
make_release() {
    mkdir -p "$work/$1" || return 1
    (
        umask "$2"
        export TZ="$3" LC_ALL="$4" LOCPATH="$work"
        release_unpack "$tarball" "$work/$1" --no-same-permissions && release_build "$cmake" "$tree"
    ) >"$work/$1/log" 2>&1 || { cat "$work/$1/log"; echo "the release in $work/$1 failed"; return 1; }
}

# Side by side; each still runs at another time than the release under test.
make_release one 077 XST-14 "$locale" & one=$!
make_release second/deeper/copy 002 YST+11 C & two=$!
status=0
wait "$one" || status=1
wait "$two" || status=1
[ "$status" -eq 0 ] || exit 1

# Signed: the RPMs, and so the dnf repository's indexes and every list of
# digests; the signatures are not made here.
signed='\.asc$|/InRelease$|/Release\.gpg$'
[ -e "$release/SHA256SUMS.asc" ] && signed="$signed"'|\.rpm$|^dnf/repodata/|^SHA256SUMS$|\.cdx\.json$|\.buildinfo$'
for copy in one second/deeper/copy; do
    release_folders_differ "$release" "$(echo "$work/$copy"/fixedtext-*/build/release)" "$signed" || status=1
done
[ "$status" -eq 0 ] && echo "the release made twice more is identical, file for file"
exit "$status"
