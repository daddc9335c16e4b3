#!/bin/sh
# Packages the build as a .deb and fails on any lintian error or warning.
# Usage: lintian_clean.sh CPACK CPACK_CONFIG OUTPUT_DIR LINTIAN
set -u
cpack=$1 config=$2 out=$3 lintian=$4

rm -rf "$out"
"$cpack" -G DEB --config "$config" -B "$out" >"$out.log" 2>&1 || { cat "$out.log"; exit 1; }
set -- "$out"/*.deb
[ -f "$1" ] || { echo "cpack made no .deb"; exit 1; }
"$lintian" --display-info --fail-on error,warning "$1"
