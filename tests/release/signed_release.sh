#!/bin/sh
# Makes the release twice more from its own source tarball, side by side,
# each signed with the same throwaway key: an ed25519 key without a
# passphrase, made for this run at SOURCE_DATE_EPOCH in a GnuPG home of its
# own (signing_key.sh), whose agent is stopped at the end. Fails unless both releases are the
# same, byte for byte, signatures too; the files that signing leaves alone
# (all but the signatures, the RPMs, the dnf metadata, the SBOM, the
# buildinfo and SHA256SUMS) the same as the release's under test; their
# signatures of SHA256SUMS and of the source tarball dated
# SOURCE_DATE_EPOCH, good for gpgv with that key alone and not without it;
# and a changed SHA256SUMS refused. Leaves the first in
# WORK_DIR/one/fixedtext-*/build/release, and the key in WORK_DIR: key.gpg
# and key.asc, its public key, and secret-key.asc, for the tests of the
# signed repositories.
# Usage: signed_release.sh CMAKE GPG GPGV SOURCE_TARBALL RELEASE_DIR WORK_DIR EPOCH
set -u
[ "$#" -eq 7 ] || { echo "usage: $0 CMAKE GPG GPGV SOURCE_TARBALL RELEASE_DIR WORK_DIR EPOCH" >&2; exit 2; }
cmake=$1 gpg=$2 gpgv=$3 tarball=$4 release=$5 work=$6 epoch=$7
rm -rf "$work"
mkdir -p "$work" && work=$(cd "$work" && pwd) || exit 1

. "$(dirname "$0")/signing_key.sh"
signing_key "$gpg" "$epoch" || exit 1
trap signing_key_remove EXIT
"$gpg" --batch --export "$key" >"$work/key.gpg" && "$gpg" --batch --armor --export "$key" >"$work/key.asc" &&
    "$gpg" --batch --armor --export-secret-keys "$key" >"$work/secret-key.asc" || exit 1

. "$(dirname "$0")/signed_twice.sh"
signed_twice "-DFIXEDTEXT_SIGNING_KEY=$key"
status=0
same_files
# Signed: the RPMs, and so the dnf repository's indexes and every list of
# digests.
release_folders_differ "$one" "$release" \
    '\.asc$|\.rpm$|^apt/dists/stable/(InRelease|Release\.gpg)$|^dnf/repodata/|^SHA256SUMS$|\.cdx\.json$|\.buildinfo$' ||
    status=1

# gpgv with the key's keyring alone, the signature made at SOURCE_DATE_EPOCH
# (VALIDSIG FINGERPRINT DATE TIME ...); an empty keyring must fail. A key
# and signature dated after this moment (a changelog entry dated ahead) are
# refused by gpgv as made in the future, which says nothing of the release.
future=""
[ "$epoch" -gt "$(date +%s)" ] && future=--ignore-time-conflict
: >"$work/empty.gpg"
for signed in SHA256SUMS "$(basename "$tarball")"; do
    verified=$("$gpgv" $future --status-fd 1 --keyring "$work/key.gpg" "$one/$signed.asc" "$one/$signed") ||
        { echo "gpgv does not verify $signed.asc with the key that made it"; status=1; }
    case $verified in
    *"VALIDSIG $key "*" $epoch "*) ;;
    *) echo "$signed.asc is not dated SOURCE_DATE_EPOCH, $epoch: $verified"; status=1 ;;
    esac
    "$gpgv" $future --keyring "$work/empty.gpg" "$one/$signed.asc" "$one/$signed" 2>/dev/null &&
        { echo "gpgv verifies $signed.asc without the key"; status=1; }
done
{ cat "$one/SHA256SUMS" && echo "$(printf '%064d' 0)  fixedtext-extra"; } >"$work/SHA256SUMS.changed"
"$gpgv" $future --keyring "$work/key.gpg" "$one/SHA256SUMS.asc" "$work/SHA256SUMS.changed" 2>/dev/null &&
    { echo "gpgv verifies SHA256SUMS.asc for a changed SHA256SUMS"; status=1; }
[ "$status" -eq 0 ] && echo "signed twice with key $key, the same bytes; gpgv verifies them with that key alone"
exit "$status"
