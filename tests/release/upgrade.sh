#!/bin/sh
# Upgrades fixedtext through each channel, as its users do, from one signed
# release to the next: the first is the signed release under SIGNED
# (signed_release.sh), of VERSION; the second is made from its source
# tarball by the steps of doc/releasing.md's "Making a new version", as the
# tarball gives them, run as they are, to the next patch version, and
# signed with the same key, in a GnuPG home of its own whose agent is
# stopped at the end. Each release folder, which holds its signing-key.asc,
# is served in turn at one address on 127.0.0.1 by upgrade_server.mjs,
# stopped at the end too. Fails unless:
#   apt, in a root of its own (as apt_repository.sh), with the README's
#     source, installs the first, and the README's upgrade commands
#     install the second;
#   dnf, in an install root, with the README's .repo file as it is,
#     installs the first, and, more than a second later (dnf counts the
#     age of its metadata in whole seconds), the README's upgrade command
#     installs the second;
#   the second's installer replaces the first's under Wine, as
#     upgrade_msi.cmake says;
#   podman loads and runs the second's image as fixedtext:NEXT
#     (oci_image_runs.cmake).
# Each installed program must write the text. Prints each step: the
# transcript.
# Usage: upgrade.sh CMAKE GPG NODE APT_GET DNF RPM WINE WINESERVER MSIINFO PODMAN RUNTIME SIGNED VERSION EPOCH WORK_DIR
set -u
[ "$#" -eq 15 ] || {
    echo "usage: $0 CMAKE GPG NODE APT_GET DNF RPM WINE WINESERVER MSIINFO PODMAN RUNTIME SIGNED VERSION EPOCH WORK_DIR" >&2
    exit 2
}
cmake=$1 gpg=$2 node=$3 apt_get=$4 dnf=$5 rpm=$6 wine=$7 wineserver=$8 msiinfo=$9 podman=${10} runtime=${11}
signed=${12} version=${13} epoch=${14} work=${15}
tests=$(cd "$(dirname "$0")" && pwd) || exit 1
rm -rf "$work"
mkdir -p "$work" && work=$(cd "$work" && pwd) || exit 1
first=$signed/one/fixedtext-$version/build/release
next=${version%.*}.$((${version##*.} + 1))
arch=$(dpkg --print-architecture) || exit 1
status=0
fail() { echo "$*"; status=1; }
# The text the program writes, as tests/expected_output holds it.
expected=$tests/../expected_output
# runs(PROGRAM WHAT): PROGRAM must write the text.
runs() {
    "$1" >"$work/out"
    echo "$2 exits $? and writes $(wc -c <"$work/out") bytes"
    cmp -s "$expected" "$work/out" || fail "$2 does not write the text"
}

server=""
# The agent's socket is in the home, whose path must be short: not under
# the build folder, but the system's temporary folder.
GNUPGHOME=$(TMPDIR='' mktemp -d -t fixedtext-gnupg.XXXXXX) || exit 1
export GNUPGHOME
homes=$GNUPGHOME
# Each GnuPG home that dnf makes in its root starts an agent too.
trap '[ -z "$server" ] || kill "$server"
      for home in $homes; do gpgconf --homedir "$home" --kill all; done
      gpgconf --remove-socketdir 2>/dev/null; rm -rf "$GNUPGHOME"' EXIT
"$gpg" --batch --import "$signed/secret-key.asc" 2>/dev/null || exit 1
key=$("$gpg" --batch --with-colons --list-secret-keys | sed -n 's/^fpr:*\([0-9A-F]*\):$/\1/p' | head -n 1)

echo "the second release, $next, from the first's source tarball:"
. "$tests/release_from_tarball.sh"
release_unpack "$first/fixedtext-$version.tar.gz" "$work/second" || exit 1
mv "$tree" "$work/second/fixedtext-$next" || exit 1
source=$work/second/fixedtext-$next
bump=$(sed -n '/^## Making a new version$/,/^## /p' "$source/doc/releasing.md" | sed -n '/^```$/,/^```$/{/^```$/!p;}')
[ -n "$bump" ] || { echo "doc/releasing.md gives no commands under \"Making a new version\""; exit 1; }
printf '%s\n' "$bump" | sed 's/^/  /'
# A minute after the first, whose key gpg takes only for later signatures,
# and no more: apt refuses a repository dated later than its clock, and
# the first may be as new as today.
date=$(LC_ALL=C date -u -R -d "@$((epoch + 60))") || exit 1
(cd "$source" && version=$next note="A new version, to upgrade to." date=$date sh -e -c "$bump") ||
    { echo "the steps of \"Making a new version\" fail"; exit 1; }
release_build "$cmake" "$source" "-DFIXEDTEXT_SIGNING_KEY=$key" >"$work/second/log" 2>&1 || { cat "$work/second/log"; echo "the second release fails"; exit 1; }
second=$source/build/release
[ -f "$second/fixedtext_${next}_$arch.deb" ] || { echo "the second release holds no $next"; exit 1; }
echo "  made $second"

# site(NAME RELEASE): what the maintainers serve at BASE for RELEASE.
site() {
    mkdir "$work/$1" && ln -s "$2"/* "$work/$1/" || return 1
    [ -e "$work/$1/signing-key.asc" ] || { echo "$2 holds no signing-key.asc"; return 1; }
}
site site-first "$first" && site site-second "$second" && ln -s site-first "$work/served" || exit 1
serve() { ln -s "site-$1" "$work/served.new" && mv -T "$work/served.new" "$work/served" && echo "serving the $1 release"; }
"$node" "$tests/upgrade_server.mjs" "$work/served" "$work/port" &
server=$!
tries=0
until [ -s "$work/port" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] && kill -0 "$server" 2>/dev/null || { echo "the server does not start"; exit 1; }
    sleep 0.1
done
base=http://127.0.0.1:$(cat "$work/port")
echo "BASE is $base, serving the first release"

readme=$source/README.md
# The README's commands for an upgrade, each as the README gives it.
apt_upgrade=$(grep -x 'sudo apt-get update && sudo apt-get upgrade' "$readme" | sed 's/sudo //g')
dnf_upgrade=$(sed -n 's/.*`sudo \(dnf upgrade [^`]*\)`.*/\1/p' "$readme" | head -n 1)
repo=$(sed -n '/^\[fixedtext\]$/,/^```$/{/^```$/!p;}' "$readme" | sed "s|BASE|$base|g")
[ -n "$apt_upgrade" ] && [ -n "$dnf_upgrade" ] && [ -n "$repo" ] ||
    { echo "the README gives no upgrade command of apt or dnf, or no .repo file"; exit 1; }

echo "apt, in a root of its own:"
root=$work/apt
mkdir -p "$root/etc/apt/keyrings" "$root/etc/apt/apt.conf.d" "$root/etc/apt/preferences.d" \
    "$root/etc/apt/sources.list.d" "$root/var/lib/apt/lists/partial" "$root/var/cache/apt/archives/partial" \
    "$root/var/log/apt" "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" || exit 1
: >"$root/var/lib/dpkg/status"
"$gpg" --dearmor <"$work/site-first/signing-key.asc" >"$root/etc/apt/keyrings/fixedtext.gpg" || exit 1
echo "deb [signed-by=$root/etc/apt/keyrings/fixedtext.gpg] $base/apt stable main" \
    >"$root/etc/apt/sources.list.d/fixedtext.list"
cat >"$root/apt.conf" <<EOF
Dir "$root/";
Dir::State::status "$root/var/lib/dpkg/status";
APT::Architecture "$arch";
APT::Architectures { "$arch"; };
APT::Sandbox::User "root";
APT::Get::Assume-Yes "true";
quiet "1";
DPkg::Options { "--root=$root"; "--log=$root/var/log/dpkg.log"; };
EOF
# apt(COMMANDS): the commands, with apt-get in the root; its output shown.
apt() {
    APT_CONFIG=$root/apt.conf PATH=$(dirname "$apt_get"):$PATH sh -c "$1" >"$root.log" 2>&1
    rc=$?
    sed 's/^/  /' "$root.log"
    return "$rc"
}
apt_version() { dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Version}' fixedtext 2>/dev/null; }
echo "apt-get update && apt-get install fixedtext"
apt 'apt-get update && apt-get install fixedtext' || fail "apt does not install fixedtext"
echo "installed: fixedtext $(apt_version)"
[ "$(apt_version)" = "$version" ] || fail "apt installs not $version"
runs "$root/usr/bin/fixedtext" "the first's usr/bin/fixedtext"
serve second
echo "$apt_upgrade"
apt "$apt_upgrade" || fail "apt does not upgrade fixedtext"
echo "installed: fixedtext $(apt_version)"
[ "$(apt_version)" = "$next" ] || fail "the README's upgrade commands leave apt's fixedtext at $(apt_version), not $next"
runs "$root/usr/bin/fixedtext" "the second's usr/bin/fixedtext"

echo "dnf, in an install root, with the README's .repo file:"
serve first
root=$work/dnf
mkdir -p "$root/etc/dnf" "$root/etc/yum.repos.d" || exit 1
printf '[main]\n' >"$root/etc/dnf/dnf.conf"
printf '%s\n' "$repo" >"$root/etc/yum.repos.d/fixedtext.repo"
sed 's/^/  /' "$root/etc/yum.repos.d/fixedtext.repo"
# dnf(ARGUMENTS...): dnf in the root; its output shown.
dnf() {
    echo "dnf $*"
    "$dnf" -y --installroot="$root" --releasever=1 --setopt=install_weak_deps=False "$@" >"$root.log" 2>&1
    rc=$?
    sed 's/^/  /' "$root.log"
    return "$rc"
}
dnf_version() { "$rpm" --root "$root" -q --qf '%{VERSION}' fixedtext 2>/dev/null; }
dnf install fixedtext || fail "dnf does not install fixedtext"
echo "installed: fixedtext $(dnf_version)"
[ "$(dnf_version)" = "$version" ] || fail "dnf installs not $version"
runs "$root/usr/bin/fixedtext" "the first's usr/bin/fixedtext"
serve second
sleep 2
# shellcheck disable=SC2086
dnf ${dnf_upgrade#dnf } || fail "dnf does not upgrade fixedtext"
echo "installed: fixedtext $(dnf_version)"
[ "$(dnf_version)" = "$next" ] || fail "the README's upgrade command leaves dnf's fixedtext at $(dnf_version), not $next"
runs "$root/usr/bin/fixedtext" "the second's usr/bin/fixedtext"
homes="$homes $(find "$root" -type d -name pubring 2>/dev/null)"

echo "the installer under Wine:"
"$cmake" -DFIRST="$first/fixedtext-$version-win64.msi" -DSECOND="$second/fixedtext-$next-win64.msi" \
    -DSECOND_VERSION="$next" -DZIP="$second/fixedtext-$next-win64.zip" -DREADME="$readme" -DWINE="$wine" \
    -DWINESERVER="$wineserver" -DMSIINFO="$msiinfo" -DWORK_DIR="$work/msi" -P "$tests/upgrade_msi.cmake" 2>&1 ||
    fail "the second's installer does not replace the first's"

echo "the image in podman:"
"$cmake" -DPODMAN="$podman" -DIMAGE="$second/fixedtext-$next-oci.tar" -DVERSION="$next" -DRUNTIME="$runtime" \
    -DWORK_DIR="$work/oci" -P "$tests/oci_image_runs.cmake" 2>&1 &&
    echo "podman loads the second's image as localhost/fixedtext:$next, and its runs write the text" ||
    fail "podman does not run the second's image"

[ "$status" -eq 0 ] && echo "apt, dnf, the installer and the image upgrade from $version to $next"
exit "$status"
