#!/bin/sh
# Unpacks every file of a folder, and every file inside those, down to the
# last: compressed streams, tar, ZIP, cpio and ar archives (a .deb's control
# and data), an RPM's header (rpm --xml, every tag) and payload (rpm2cpio),
# the blobs of an OCI image. Then searches every byte of every file, the
# archives and streams as they are as well as what they hold, for each
# line of STRINGS, and fails naming each file that holds one, as the path to
# it through the files that hold it.
# Usage: unpacked_search.sh CMAKE FOLDER WORK_DIR STRINGS
set -u
[ "$#" -eq 4 ] || { echo "usage: $0 CMAKE FOLDER WORK_DIR STRINGS" >&2; exit 2; }
cmake=$1 folder=$2 work=$3 strings=$4
[ -s "$strings" ] || { echo "nothing to search for in $strings"; exit 2; }
# Without file(1), nothing would be unpacked, and the search would pass.
for tool in file rpm rpm2cpio gzip grep; do
    command -v "$tool" >/dev/null || { echo "$0 needs $tool"; exit 2; }
done
rm -rf "$work"
mkdir -p "$work" && work=$(cd "$work" && pwd) && cp -R "$folder/." "$work" || exit 1

# FILE: what FILE holds, into FILE.unpacked, and so on down.
unpack() {
    into=$1.unpacked
    name=$(basename "$1")
    case $(file -b --mime-type "$1") in
        application/gzip) stream gzip -dc "$1" "${name%.gz}" ;;
        application/x-xz) stream xz -dc "$1" "${name%.xz}" ;;
        application/zstd) stream zstd -dcq "$1" "${name%.zst}" ;;
        application/x-rpm)
            mkdir "$into" && rpm -qp --xml "$1" >"$into/header.xml" && rpm2cpio "$1" >"$into/payload.cpio" ;;
        application/x-tar | application/zip | application/x-cpio | application/x-archive | \
            application/vnd.debian.binary-package)
            mkdir "$into" && (cd "$into" && "$cmake" -E tar xf "$1") ;;
        *) return 0 ;;
    esac || { echo "cannot unpack $1"; return 1; }
    unpack_all "$into"
}

# PROGRAM OPTION FILE NAME: what PROGRAM OPTION writes from FILE, into
# FILE.unpacked/NAME, or NAME.out where NAME is FILE's own.
stream() {
    mkdir "$into" || return 1
    out=$4
    [ "$out" != "$name" ] || out=$out.out
    "$1" "$2" "$3" >"$into/$out"
}

# FOLDER: every file in it, symbolic links being kept as such in their
# archives. The whole list first, then the files, each unpacked beside it.
unpack_all() {
    find "$1" -type f | sort | while IFS= read -r file; do
        unpack "$file" || exit 1
    done
}

unpack_all "$work" || exit 1
status=0
while IFS= read -r string; do
    [ -n "$string" ] || { echo "$strings: an empty line"; exit 2; }
    # -r does not follow symbolic links; -a reads binary files as text.
    hits=$(cd "$work" && grep -rlaF -e "$string" . | sort)
    if [ -n "$hits" ]; then
        printf '%s\n' "$hits" | sed -e 's,^\./,,' -e 's,\.unpacked/, : ,g' -e "s|\$| holds $string|"
        status=1
    fi
done <"$strings"
[ "$status" -eq 0 ] && echo "none of the $(find "$work" -type f | wc -l) files of $folder," \
    "unpacked to the last, holds any of: $(tr '\n' ' ' <"$strings")"
exit "$status"
