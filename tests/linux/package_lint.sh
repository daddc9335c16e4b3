#!/bin/sh
# Makes the packages that the linters and the contents test read, or runs
# one linter on its package, failing on any error or warning: lintian is
# told so by its options; rpmlint exits 0 on warnings, so its summary is
# read too. The packages are made once, for every test: cpack builds in the
# build folder before it packs, and two builds at once in one folder clash.
# BUILD_CONFIG is the configuration packaged, such as Release.
# Usage: package_lint.sh make CPACK CPACK_CONFIG BUILD_CONFIG PACKAGE_DIR GENERATOR...
#        package_lint.sh DEB|RPM PACKAGE_DIR LINTER [OPTION...]
set -u

if [ "$1" = make ]; then
    cpack=$2 config=$3 build_config=$4 out=$5
    shift 5
    generators=$(printf '%s;' "$@")
    rm -rf "$out"
    mkdir -p "$out" || exit 1
    "$cpack" -G "${generators%;}" -C "$build_config" --config "$config" -B "$out" >"$out/cpack.log" 2>&1 ||
        { cat "$out/cpack.log"; exit 1; }
    exit 0
fi

generator=$1 out=$2
shift 2
case $generator in
DEB) package=$(find "$out" -maxdepth 1 -name '*.deb') ;;
RPM) package=$(find "$out" -maxdepth 1 -name '*.rpm') ;;
*) echo "no linter for $generator"; exit 2 ;;
esac
[ -f "$package" ] || { echo "cpack made no single $generator package in $out"; exit 1; }
# lintian leaves temporary files behind: in a folder of the linter's, not
# the system's.
rm -rf "$out/tmp-$generator"
mkdir "$out/tmp-$generator" || exit 1
export TMPDIR="$out/tmp-$generator"
report=$("$@" "$package" 2>&1)
status=$?
printf '%s\n' "$report"
[ "$status" -eq 0 ] || exit 1
if [ "$generator" = RPM ]; then
    printf '%s\n' "$report" | grep -q ' 0 errors, 0 warnings' || exit 1
fi
