#!/bin/sh
# Makes the release twice more from its own source tarball, side by side,
# each signed with Authenticode by the same throwaway certificate: a
# self-signed RSA code-signing certificate made for this run. Fails unless
# both releases are the same, byte for byte; osslsigncode verifies the
# program in the ZIP and the installer with that certificate alone, and
# neither with another, nor once a byte of it is changed; the installer
# holds the very program that the ZIP holds; and that program, signed,
# writes the text under Wine, in a prefix of its own.
# Usage: authenticode_release.sh CMAKE OPENSSL OSSLSIGNCODE MSIEXTRACT WINE WINESERVER SOURCE_TARBALL WORK_DIR
set -u
[ "$#" -eq 8 ] || {
    echo "usage: $0 CMAKE OPENSSL OSSLSIGNCODE MSIEXTRACT WINE WINESERVER SOURCE_TARBALL WORK_DIR" >&2
    exit 2
}
cmake=$1 openssl=$2 osslsigncode=$3 msiextract=$4 wine=$5 wineserver=$6 tarball=$7 work=$8
rm -rf "$work"
mkdir -p "$work" && work=$(cd "$work" && pwd) || exit 1

certificate() {
    "$openssl" req -x509 -newkey rsa:3072 -nodes -days 30 -subj "/CN=$1" \
        -addext extendedKeyUsage=codeSigning -addext keyUsage=critical,digitalSignature \
        -keyout "$work/$2.key" -out "$work/$2.pem" >"$work/$2.log" 2>&1 || { cat "$work/$2.log"; exit 1; }
}
certificate 'fixedtext release test' signing
certificate 'another signer' other

. "$(dirname "$0")/signed_twice.sh"
signed_twice "-DFIXEDTEXT_CODE_SIGNING_CERT=$work/signing.pem" "-DFIXEDTEXT_CODE_SIGNING_KEY=$work/signing.key"
status=0
same_files

zip=$(echo "$one"/fixedtext-*-win64.zip)
msi=$(echo "$one"/fixedtext-*-win64.msi)
mkdir "$work/zip" "$work/msi" &&
    (cd "$work/zip" && "$cmake" -E tar xf "$zip") &&
    (cd "$work/msi" && "$msiextract" "$msi" >/dev/null) || exit 1
exe=$(echo "$work"/zip/*/fixedtext.exe)
installed=$(find "$work/msi" -name fixedtext.exe)
cmp -s "$exe" "$installed" || { echo "the installer's fixedtext.exe is not the ZIP's"; status=1; }
for signed in "$exe" "$msi"; do
    name=$(basename "$signed")
    "$osslsigncode" verify -CAfile "$work/signing.pem" -in "$signed" >"$work/$name.verify" 2>&1 ||
        { cat "$work/$name.verify"; echo "osslsigncode does not verify $name with its certificate"; status=1; }
    "$osslsigncode" verify -CAfile "$work/other.pem" -in "$signed" >/dev/null 2>&1 &&
        { echo "osslsigncode verifies $name with another certificate"; status=1; }
    # A byte in the middle, which the signature covers, one up.
    middle=$(($(wc -c <"$signed") / 2))
    byte=$(od -An -tu1 -j "$middle" -N 1 "$signed" | tr -d ' ')
    cp "$signed" "$work/changed" &&
        printf "\\$(printf %03o $(((byte + 1) % 256)))" |
        dd of="$work/changed" bs=1 seek="$middle" conv=notrunc 2>/dev/null || exit 1
    "$osslsigncode" verify -CAfile "$work/signing.pem" -in "$work/changed" >/dev/null 2>&1 &&
        { echo "osslsigncode verifies $name with a byte changed"; status=1; }
    echo "$name: $(grep -m 1 'Signing time' "$work/$name.verify" | sed 's/^[[:space:]]*//')"
done

WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= && export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
# The text as tests/expected_output holds it, each line break CR LF.
sed '$!s/$/\r/' "$(dirname "$0")/../expected_output" >"$work/expected" || exit 1
"$wine" "$exe" >"$work/out" 2>"$work/err"
ran=$?
"$wineserver" -k
[ "$ran" -eq 0 ] && cmp -s "$work/expected" "$work/out" ||
    { echo "the signed fixedtext.exe exited $ran under Wine and wrote:"; od -c "$work/out"; cat "$work/err"; status=1; }
[ "$status" -eq 0 ] && echo "signed twice with Authenticode, the same bytes; osslsigncode verifies the program and the installer with that certificate alone; the signed program writes the text under Wine"
exit "$status"
