#!/bin/sh
# Fails unless each Debian package says in its control file that it takes
# LIMIT KiB at most once installed (Installed-Size, in KiB).
# Usage: installed_size.sh DPKG_DEB LIMIT PACKAGE...
set -u
[ "$#" -ge 3 ] || { echo "usage: $0 DPKG_DEB LIMIT PACKAGE..." >&2; exit 2; }
dpkg_deb=$1 limit=$2
shift 2
status=0
for package; do
    size=$("$dpkg_deb" --field "$package" Installed-Size) || { status=1; continue; }
    case $size in
    '' | *[!0-9]*) echo "$package: Installed-Size is '$size', not a number of KiB"; status=1 ;;
    *)
        if [ "$size" -gt "$limit" ]; then
            echo "$package: Installed-Size is $size KiB, more than $limit KiB"
            status=1
        else
            echo "$package: Installed-Size $size KiB"
        fi
        ;;
    esac
done
exit "$status"
