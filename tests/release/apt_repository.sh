#!/bin/sh
# The release's apt repository, with apt itself, in roots of the test's own
# under WORK_DIR (apt's Dir, dpkg's --root), leaving the machine's alone:
# apt-get update and apt-get install fixedtext, whose program must write the
# text; a changed Packages.gz must be refused as not matching its hash (Hash
# Sum mismatch). Given the release's public key (signing-key.asc), the
# source is signed-by it, made into a keyring as the README says; gpgv with
# that keyring alone must verify both signatures that apt may take, InRelease
# holding Release itself and Release.gpg over Release; and a repository
# signed by another key must be refused for want of that key, which apt's
# verifier names: gpgv's NO_PUBKEY, or sqv's Missing key, which apt runs
# where it is installed. Without, the repository is unsigned and the source
# [trusted=yes].
# Usage: apt_repository.sh APT_GET GPG GPGV REPOSITORY WORK_DIR [KEY]
set -u
[ "$#" -eq 5 ] || [ "$#" -eq 6 ] || { echo "usage: $0 APT_GET GPG GPGV REPOSITORY WORK_DIR [KEY]" >&2; exit 2; }
apt_get=$1 gpg=$2 gpgv=$3 repository=$4 work=$5 key=${6:-}
rm -rf "$work"
mkdir -p "$work" && work=$(cd "$work" && pwd) || exit 1
arch=$(dpkg --print-architecture) || exit 1
options="[trusted=yes]"
if [ -n "$key" ]; then
    # The agent's socket is in the home, whose path must be short.
    GNUPGHOME=$(TMPDIR='' mktemp -d -t fixedtext-gnupg.XXXXXX) || exit 1
    export GNUPGHOME
    trap 'gpgconf --kill all; gpgconf --remove-socketdir 2>/dev/null; rm -rf "$GNUPGHOME"' EXIT
    "$gpg" --dearmor <"$key" >"$work/fixedtext.gpg" || exit 1
    options="[signed-by=$work/fixedtext.gpg]"
fi

# root(ROOT REPOSITORY): a root for apt and dpkg, empty, its one source
# REPOSITORY.
root() {
    root=$work/roots/$1
    mkdir -p "$root/etc/apt/apt.conf.d" "$root/etc/apt/preferences.d" "$root/etc/apt/sources.list.d" \
        "$root/var/lib/apt/lists/partial" "$root/var/cache/apt/archives/partial" "$root/var/log/apt" \
        "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" || return 1
    : >"$root/var/lib/dpkg/status"
    echo "deb $options file:$2 stable main" >"$root/etc/apt/sources.list"
    cat >"$root/apt.conf" <<EOF
Dir "$root/";
Dir::State::status "$root/var/lib/dpkg/status";
APT::Architecture "$arch";
APT::Architectures { "$arch"; };
APT::Sandbox::User "root";
DPkg::Options { "--root=$root"; "--log=$root/var/log/dpkg.log"; };
EOF
}
# apt(ROOT ARGUMENTS...): apt-get in ROOT; its output in ROOT.log, shown.
apt() {
    root=$work/roots/$1
    shift
    APT_CONFIG=$root/apt.conf "$apt_get" -q -y "$@" >"$root.log" 2>&1
    rc=$?
    sed 's/^/  /' "$root.log"
    return "$rc"
}
# The text the program writes, as tests/expected_output holds it.
expected=$(dirname "$0")/../expected_output
status=0

echo "apt-get update, apt-get install fixedtext:"
root installed "$repository" || exit 1
if apt installed update && apt installed install fixedtext; then
    "$work/roots/installed/usr/bin/fixedtext" >"$work/out"
    echo "usr/bin/fixedtext exits $? and writes:"
    cat "$work/out" && echo
    cmp "$expected" "$work/out" || { echo "the installed program does not write the text"; status=1; }
else
    echo "apt does not install fixedtext from $repository"; status=1
fi

# A byte of the index of this machine's architecture changed, its size kept.
cp -R "$repository" "$work/changed" || exit 1
index=$work/changed/dists/stable/main/binary-$arch/Packages.gz
size=$(wc -c <"$index")
{ head -c $((size / 2)) "$index" && printf X && tail -c $((size - size / 2 - 1)) "$index"; } >"$index.new" &&
    mv "$index.new" "$index" || exit 1
cmp -s "$index" "$repository/dists/stable/main/binary-$arch/Packages.gz" && { echo "Packages.gz unchanged"; exit 1; }
echo "apt-get update with a byte of Packages.gz changed:"
root changed "$work/changed" || exit 1
if apt changed update; then
    echo "apt takes a changed Packages.gz"; status=1
elif ! grep -q 'Hash Sum mismatch' "$work/roots/changed.log"; then
    echo "apt refuses a changed Packages.gz, but not for its hash"; status=1
fi

if [ -n "$key" ]; then
    # A key and signature dated after this moment (a changelog entry dated
    # ahead) are refused by gpgv as made in the future, which says nothing
    # of the repository.
    suite=$repository/dists/stable
    verify() { "$gpgv" --ignore-time-conflict --keyring "$work/fixedtext.gpg" "$@" 2>"$work/gpgv.log"; }
    if ! verify --output "$work/InRelease.signed" "$suite/InRelease"; then
        cat "$work/gpgv.log"; echo "gpgv does not verify InRelease with the release's key"; status=1
    elif ! cmp -s "$work/InRelease.signed" "$suite/Release"; then
        echo "InRelease, verified, does not hold Release"; status=1
    fi
    verify "$suite/Release.gpg" "$suite/Release" ||
        { cat "$work/gpgv.log"; echo "gpgv does not verify Release.gpg over Release with the release's key"; status=1; }

    "$gpg" --batch --no-tty --passphrase '' --quick-generate-key 'another key <another@fixedtext.invalid>' \
        ed25519 sign never 2>/dev/null || exit 1
    # Its long key ID, the last 16 digits of its fingerprint, as both
    # verifiers name it.
    other=$("$gpg" --batch --with-colons --list-secret-keys | sed -n 's/^fpr:*\([0-9A-F]*\):$/\1/p' | head -n 1 | tail -c 17)
    [ -n "$other" ] || exit 1
    cp -R "$repository" "$work/other" || exit 1
    suite=$work/other/dists/stable
    "$gpg" --batch --yes --clearsign --output "$suite/InRelease" "$suite/Release" &&
        "$gpg" --batch --yes --armor --detach-sign --output "$suite/Release.gpg" "$suite/Release" || exit 1
    echo "apt-get update, the repository signed by another key:"
    root other "$work/other" || exit 1
    if apt other update; then
        echo "apt takes a repository signed by another key"; status=1
    elif ! grep -Eq "(NO_PUBKEY |Missing key [0-9A-F]*)$other" "$work/roots/other.log"; then
        echo "apt refuses a repository signed by another key, but not for the key"; status=1
    fi
fi
[ "$status" -eq 0 ] && echo "apt installs fixedtext from the repository${key:+, gpgv verifies InRelease and Release.gpg,}" \
    "and apt refuses it changed${key:+ or signed by another key}"
exit "$status"
