#!/bin/sh
# Makes one package of the build and runs its linter, failing on any error
# or warning: lintian is told so by its options; rpmlint exits 0 on warnings,
# so its summary is read too.
# BUILD_CONFIG is the configuration packaged, such as Release.
# Usage: package_lint.sh DEB|RPM CPACK CPACK_CONFIG BUILD_CONFIG OUTPUT_DIR LINTER [OPTION...]
set -u
generator=$1 cpack=$2 config=$3 build_config=$4 out=$5
shift 5

rm -rf "$out"
mkdir -p "$out/tmp" || exit 1
# lintian leaves temporary files behind: in the output folder, not the system's.
export TMPDIR="$out/tmp"
"$cpack" -G "$generator" -C "$build_config" --config "$config" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log"; exit 1; }
case $generator in
DEB) package=$(find "$out" -maxdepth 1 -name '*.deb') ;;
RPM) package=$(find "$out" -maxdepth 1 -name '*.rpm') ;;
*) echo "no linter for $generator"; exit 2 ;;
esac
[ -f "$package" ] || { echo "cpack made no single $generator package in $out"; exit 1; }
report=$("$@" "$package" 2>&1)
status=$?
printf '%s\n' "$report"
[ "$status" -eq 0 ] || exit 1
if [ "$generator" = RPM ]; then
    printf '%s\n' "$report" | grep -q ' 0 errors, 0 warnings' || exit 1
fi
