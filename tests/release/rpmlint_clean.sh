#!/bin/sh
# rpmlint --strict on the release's RPMs, with the project's settings: a
# warning fails too. rpmlint checks each signature with rpm -K, which reads
# the rpm database that the macros of HOME name: given the release's public
# key (signing-key.asc), HOME is one of the test's own, whose .rpmmacros
# names a database under WORK_DIR holding that key alone, so that the RPMs
# are checked against the release's key and not against the machine's.
# Usage: rpmlint_clean.sh RPMLINT RPM CONFIG WORK_DIR KEY RPM_FILE...
# KEY is empty for an unsigned release.
set -u
[ "$#" -ge 6 ] || { echo "usage: $0 RPMLINT RPM CONFIG WORK_DIR KEY RPM_FILE..." >&2; exit 2; }
rpmlint=$1 rpm=$2 config=$3 work=$4 key=$5
shift 5
rm -rf "$work"
mkdir -p "$work/home" && work=$(cd "$work" && pwd) || exit 1
if [ -n "$key" ]; then
    echo "%_dbpath $work/rpmdb" >"$work/home/.rpmmacros"
    "$rpm" --dbpath "$work/rpmdb" --import "$key" || exit 1
fi
HOME=$work/home exec "$rpmlint" --strict -c "$config" "$@"
