#!/bin/sh
# Makes the release once more from its own source tarball, with the
# generator given, signed with KEY (a fingerprint, in the GnuPG home of
# GNUPGHOME) as the release under test is, or unsigned where KEY is empty,
# so that the two compare; in a folder of a name made up for this run, and with
# UNSHARE (unshare(1)) under a host name made up too, in a UTS namespace of
# its own. Writes the release to WORK_DIR/release, and to WORK_DIR/traces
# the host name it ran under and the folder's name, which every path of the
# tree and its build folders holds, in whatever form, one a line. The names
# are made here, at run time: written into a file of the tree, they would
# be in the source tarball.
# Usage: release_elsewhere.sh CMAKE SOURCE_TARBALL GENERATOR WORK_DIR KEY [UNSHARE]
set -u
[ "$#" -eq 5 ] || [ "$#" -eq 6 ] ||
    { echo "usage: $0 CMAKE SOURCE_TARBALL GENERATOR WORK_DIR KEY [UNSHARE]" >&2; exit 2; }
cmake=$1 tarball=$2 generator=$3 work=$4 key=$5 unshare=${6:-}
rm -rf "$work"
mkdir -p "$work" || exit 1

token() { od -An -N8 -tx1 /dev/urandom | tr -d ' \n'; }
folder=release-folder-$(token) host=release-host-$(token)
functions=$(cd "$(dirname "$0")" && pwd)/release_from_tarball.sh || exit 1
. "$functions"
release_unpack "$tarball" "$work/$folder" || exit 1

# Run by sh -c, and expanded there: HOST_NAME, or "" for this machine's, the
# folder to make the release in, WORK_DIR, CMAKE, KEY and the functions'
# file.
# shellcheck disable=SC2016
release='
    if [ -n "$1" ]; then
        hostname "$1" && [ "$(uname -n)" = "$1" ] || { echo "cannot take the host name $1"; exit 1; }
    fi
    uname -n >"$3/host_name" && . "$6" && release_build "$4" "$2" "-DFIXEDTEXT_SIGNING_KEY=$5"'
export CMAKE_GENERATOR="$generator"
if [ -n "$unshare" ]; then
    "$unshare" --uts sh -c "$release" sh "$host" "$tree" "$work" "$cmake" "$key" "$functions"
else
    sh -c "$release" sh "" "$tree" "$work" "$cmake" "$key" "$functions"
fi >"$work/log" 2>&1 || { cat "$work/log"; echo "the release in $tree failed"; exit 1; }
cp -R "$tree/build/release" "$work/release" && printf '%s\n' "$(cat "$work/host_name")" "$folder" >"$work/traces" ||
    exit 1
echo "made the release in $tree with $generator, under the host name $(cat "$work/host_name")"
