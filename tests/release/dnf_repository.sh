#!/bin/sh
# The release's dnf repository, with dnf itself, in roots of the test's own
# under WORK_DIR (dnf --installroot), leaving the machine's alone: dnf
# install fixedtext from the file:// repository, whose program must write
# the text. Given the release's public key (signing-key.asc), with gpgcheck
# and repo_gpgcheck on: rpm -K must find each RPM signed by the key; given
# its secret key too, an RPM signed by another key must be refused (GPG
# check FAILED), in repodata made again and signed by the release's key.
# Without, the repository is unsigned, and both checks off. dnf starts a
# gpg-agent for the keyring of each repository in a root, which is stopped
# at the end, as is the agent of the test's own GnuPG home.
# Usage: dnf_repository.sh DNF RPM RPMSIGN CREATEREPO GPG REPOSITORY WORK_DIR [KEY [SECRET_KEY]]
set -u
[ "$#" -ge 7 ] && [ "$#" -le 9 ] ||
    { echo "usage: $0 DNF RPM RPMSIGN CREATEREPO GPG REPOSITORY WORK_DIR [KEY [SECRET_KEY]]" >&2; exit 2; }
dnf=$1 rpm=$2 rpmsign=$3 createrepo=$4 gpg=$5 repository=$6 work=$7 key=${8:-} secret=${9:-}
rm -rf "$work"
mkdir -p "$work" && work=$(cd "$work" && pwd) || exit 1
GNUPGHOME=""
stop_agents() {
    for home in "$work"/roots/*/var/cache/dnf/*/pubring $GNUPGHOME; do
        [ -d "$home" ] && gpgconf --homedir "$home" --kill all
    done
    [ -z "$GNUPGHOME" ] || { gpgconf --remove-socketdir 2>/dev/null; rm -rf "$GNUPGHOME"; }
}
trap stop_agents EXIT
check=0
if [ -n "$key" ]; then
    check=1
    cp "$key" "$work/key.asc" || exit 1
fi

# root(ROOT REPOSITORY): an empty root, its one repository REPOSITORY.
root() {
    root=$work/roots/$1
    mkdir -p "$root/etc/dnf" "$root/etc/yum.repos.d" || return 1
    printf '[main]\n' >"$root/etc/dnf/dnf.conf"
    cat >"$root/etc/yum.repos.d/fixedtext.repo" <<EOF
[fixedtext]
name=fixedtext
baseurl=file://$2
enabled=1
gpgcheck=$check
repo_gpgcheck=$check
gpgkey=file://$work/key.asc
EOF
}
# install(ROOT): dnf install fixedtext into ROOT; its output in ROOT.log, shown.
install() {
    "$dnf" -y --installroot="$work/roots/$1" --releasever=1 --setopt=install_weak_deps=False \
        install fixedtext >"$work/roots/$1.log" 2>&1
    rc=$?
    sed 's/^/  /' "$work/roots/$1.log"
    return "$rc"
}
# The text the program writes, as tests/expected_output holds it.
expected=$(dirname "$0")/../expected_output
status=0

echo "dnf install fixedtext:"
root installed "$repository" || exit 1
if install installed; then
    "$work/roots/installed/usr/bin/fixedtext" >"$work/out"
    echo "usr/bin/fixedtext exits $? and writes:"
    cat "$work/out" && echo
    cmp "$expected" "$work/out" || { echo "the installed program does not write the text"; status=1; }
else
    echo "dnf does not install fixedtext from $repository"; status=1
fi

if [ -n "$key" ]; then
    # The key in an rpm database of the test's own.
    "$rpm" --dbpath "$work/rpmdb" --import "$work/key.asc" || exit 1
    for package in "$repository"/packages/*.rpm; do
        checked=$("$rpm" --dbpath "$work/rpmdb" -K "$package") ||
            { echo "rpm -K: $checked"; status=1; continue; }
        case $checked in
        *" digests signatures OK") echo "rpm -K: $checked" ;;
        *) echo "rpm -K finds no signature: $checked"; status=1 ;;
        esac
    done

fi
if [ -n "$secret" ]; then
    # The agent's socket is in the home, whose path must be short.
    GNUPGHOME=$(TMPDIR='' mktemp -d -t fixedtext-gnupg.XXXXXX) || exit 1
    export GNUPGHOME
    "$gpg" --batch --import "$secret" 2>/dev/null &&
        "$gpg" --batch --no-tty --passphrase '' --quick-generate-key 'another key <another@fixedtext.invalid>' \
            ed25519 sign never 2>/dev/null || exit 1
    release_key=$("$gpg" --batch --with-colons --show-keys "$work/key.asc" 2>/dev/null |
        sed -n 's/^fpr:*\([0-9A-F]*\):$/\1/p' | head -n 1)
    other_key=$("$gpg" --batch --with-colons --list-secret-keys 2>/dev/null | sed -n 's/^fpr:*\([0-9A-F]*\):$/\1/p' |
        grep -v "^$release_key\$" | head -n 1)
    cp -R "$repository" "$work/other" || exit 1
    for package in "$work"/other/packages/*.rpm; do
        "$rpmsign" --delsign "$package" >/dev/null &&
            "$rpmsign" --addsign --define "__gpg $gpg" --define "_gpg_name $other_key" "$package" >/dev/null 2>&1 ||
            exit 1
    done
    rm -rf "$work/other/repodata"
    "$createrepo" --quiet --simple-md-filenames --no-database --general-compress-type=gz "$work/other" &&
        "$gpg" --batch --yes --local-user "$release_key" --armor --detach-sign "$work/other/repodata/repomd.xml" \
            2>/dev/null || exit 1
    echo "dnf install fixedtext, signed by another key in repodata signed by the release's:"
    root other "$work/other" || exit 1
    if install other; then
        echo "dnf installs an RPM signed by another key"; status=1
    elif ! grep -q 'GPG check FAILED' "$work/roots/other.log"; then
        echo "dnf refuses an RPM signed by another key, but not for its signature"; status=1
    fi
fi
[ "$status" -eq 0 ] && echo "dnf installs fixedtext from the repository${key:+, rpm -K finds each RPM signed}" \
    "${secret:+and dnf refuses an RPM signed by another key}"
exit "$status"
