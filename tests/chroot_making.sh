#!/bin/sh
# Checks how cmake/scripts/chroot.sh makes the chroot a build is made in,
# without root, the network or a chroot. sources: a suite that this
# machine's apt sources name comes from its own entries (its updates and
# security too), each once; another from the archive of this machine's
# release, not its security archive; none where apt names none. make: the
# chroot made from one source line, the same whatever this machine's
# sources name, the suite's main from the archive of this machine's
# release (not its security archive, not its own entries), or from a
# mirror given, for the
# architectures and packages given, as root in place and as another user
# from a tarball unpacked without its device files; one made the same way
# kept, without mmdebstrap; one made with other packages made again; a
# chroot the maintainer named used as it is where it holds every package,
# and refused, naming each package it lacks (one dpkg never heard of, one
# removed), where not; Debian's archive unreachable, or no sources and no
# mirror, stopping with status 1 and a message that names
# FIXEDTEXT_CHROOT_MIRROR, and leaving nothing half made.
#
# apt-get and mmdebstrap are stand-ins that print what they would; id says
# the user is root or not, as a case asks, whoever runs the check; unshare
# runs its command as it is, and chroot runs dpkg-query on the chroot's own
# database (dpkg-query --admindir).
# Usage: chroot_making.sh CHROOT_SH DPKG_QUERY WORK_DIR
set -u
script=$1 dpkg_query=$2 folder=$3
rm -rf "$folder"
mkdir -p "$folder/bin" || exit 1
bin=$folder/bin
real_id=$(command -v id)
# apt-get indextargets lists FAKE_SOURCES: codename, URI, release and
# component, as chroot.sh asks for them.
cat >"$bin/apt-get" <<'EOF'
#!/bin/sh
[ -z "$FAKE_SOURCES" ] || printf '%b\n' "$FAKE_SOURCES"
EOF
# mmdebstrap notes how it was called and makes its target, a folder or,
# ending in .tar, a tarball that holds a file in dev/, where a device file
# would be; then prints FAKE_OUTPUT and exits FAKE_STATUS, so that a
# failure leaves what it made, as mmdebstrap's may.
cat >"$bin/mmdebstrap" <<'EOF'
#!/bin/sh
echo "$@" >>"$FAKE_CALLS"
suite= target=
for word in "$@"; do
    case $word in
    -*) ;;
    *) if [ -z "$suite" ]; then suite=$word; elif [ -z "$target" ]; then target=$word; fi ;;
    esac
done
case $target in
*.tar)
    tree=$target.tree
    mkdir -p "$tree/etc" "$tree/dev" && echo "$suite" >"$tree/etc/debian_version" && : >"$tree/dev/console" &&
        tar -C "$tree" -cf "$target" . && rm -rf "$tree" || exit 1
    ;;
*)
    mkdir -p "$target/etc" && echo "$suite" >"$target/etc/debian_version" || exit 1
    ;;
esac
printf '%b\n' "$FAKE_OUTPUT"
exit "$FAKE_STATUS"
EOF
cat >"$bin/id" <<EOF
#!/bin/sh
if [ "\$1" = -u ]; then echo "\$FAKE_UID"; else exec "$real_id" "\$@"; fi
EOF
cat >"$bin/unshare" <<'EOF'
#!/bin/sh
while [ "$#" -gt 0 ]; do
    case $1 in -*) shift ;; *) break ;; esac
done
exec "$@"
EOF
cat >"$bin/chroot" <<EOF
#!/bin/sh
root=\$1
shift
[ "\$1" = dpkg-query ] || { echo "chroot: not dpkg-query: \$*" >&2; exit 125; }
shift
exec "$dpkg_query" --admindir="\$root/var/lib/dpkg" "\$@"
EOF
chmod +x "$bin"/* || exit 1
failed=0

# apt's lists on this machine, Debian 13 with its security and updates,
# one of them for two architectures; and what sources prints of them.
security=http://security.invalid/debian-security/
archive=http://archive.invalid/debian/
trixie="trixie-security $security trixie-security main
trixie $archive trixie main
trixie $archive trixie main
trixie $archive trixie contrib
trixie-updates $archive trixie-updates main"
own="deb $security trixie-security main
deb $archive trixie main
deb $archive trixie contrib
deb $archive trixie-updates main"
# The same, as a table's column: one line. A chroot is made from the
# archive alone, whatever the machine's own entries are.
own_lines=$(printf '%s\n' "$own" | sed 's/$/\\n/' | tr -d '\n')
archive_words="deb $archive trixie main"

# Each case of sources: its name, the suite, the lists (trixie or none) and
# what it must print (\n a line break).
while IFS='|' read -r name suite lists expected; do
    sources=
    [ "$lists" = none ] || sources=$trixie
    out=$(FAKE_SOURCES=$sources sh "$script" sources "$bin/apt-get" "$suite" 2>&1)
    expected=$(printf '%b' "$expected")
    [ "$out" = "$expected" ] || { printf 'sources %s: printed\n%s\nnot\n%s\n' "$name" "$out" "$expected"; failed=1; }
done <<CASES
own_entries|trixie|trixie|$own_lines
other_suite|sid|trixie|deb $archive sid main
no_sources|trixie|none|
CASES

# A chroot made by hand: dpkg's database of cmake and g++ installed and
# strace removed, and a file by which it is known. The packages are of
# the architecture of this machine's dpkg, which names them unqualified.
by_hand() {
    rm -rf "$chroot" && mkdir -p "$chroot/var/lib/dpkg" || exit 1
    : >"$chroot/by-hand"
    for package in cmake:installed g++:installed strace:config-files; do
        state=install
        [ "${package#*:}" = installed ] || state=deinstall
        printf 'Package: %s\nStatus: %s ok %s\nPriority: optional\nMaintainer: nobody <nobody@example.org>\nArchitecture: %s\nVersion: 1\nDescription: %s\n\n' \
            "${package%%:*}" "$state" "${package#*:}" "$(dpkg --print-architecture)" "${package%%:*}"
    done >"$chroot/var/lib/dpkg/status"
}

chroot="$folder/chroot"
mirror=http://mirror.invalid/debian
fetch="E: Failed to fetch ${archive}dists/trixie/InRelease  Temporary failure resolving 'archive.invalid'"
# Each case of make: its name, the uid id gives, the suite, the lists
# (trixie or none), the mirror, the packages, GIVEN, what ROOT holds before
# (- the chroot of the case before, none, or by-hand), mmdebstrap's
# status and output, then the make's status, mmdebstrap's arguments (- for
# not run), a text its output must hold, and the packages it must name as
# lacking (- for none).
while IFS='|' read -r name uid suite lists mirror_given packages given before mm_status mm_output status arguments text lacking; do
    case $before in
    none) rm -rf "$chroot" ;;
    by-hand) by_hand ;;
    esac
    sources=
    [ "$lists" = none ] || sources=$trixie
    rm -f "$folder/calls"
    log=$(PATH="$bin:$PATH" FAKE_UID=$uid FAKE_SOURCES=$sources FAKE_STATUS=$mm_status FAKE_OUTPUT=$mm_output \
        FAKE_CALLS="$folder/calls" sh "$script" make "$chroot" test "$bin/apt-get" "$bin/mmdebstrap" "$suite" \
        "$mirror_given" amd64,arm64 "$packages" "$given" 2>&1)
    got=$?
    [ "$got" -eq "$status" ] || { echo "$name: the make exited $got, not $status: $log"; failed=1; }
    called=-
    [ ! -f "$folder/calls" ] || called=$(cat "$folder/calls")
    [ "$called" = "$arguments" ] ||
        { printf '%s: mmdebstrap was called as\n%s\nnot\n%s\n' "$name" "$called" "$arguments"; failed=1; }
    case $log in
    *"$text"*) ;;
    *) echo "$name: the make did not say \"$text\": $log"; failed=1 ;;
    esac
    said=-
    case $log in
    *", made before, lacks "*) said=$(printf '%s\n' "$log" | sed -n 's/.*, made before, lacks //p' | tr ' ' '\n' | sort | tr '\n' ' ' | sed 's/ $//') ;;
    esac
    [ "$said" = "$lacking" ] || { echo "$name: the make named as lacking \"$said\", not \"$lacking\""; failed=1; }
    [ ! -e "$chroot.new" ] && [ ! -e "$chroot.tar" ] || { echo "$name: the make left $chroot.new or .tar"; failed=1; }
    case $before in
    by-hand)
        [ "$got" -ne 0 ] || [ -f "$chroot/by-hand" ] || { echo "$name: the chroot made by hand was made again"; failed=1; }
        ;;
    esac
    if [ "$got" -eq 0 ] && [ "$arguments" != - ]; then
        first=$(head -n 1 "$chroot/etc/fixedtext-chroot" 2>/dev/null)
        [ "$first" = "Debian $suite for amd64,arm64 with $packages" ] ||
            { echo "$name: the chroot's record of how it was made says \"$first\""; failed=1; }
        [ "$(cat "$chroot/etc/debian_version" 2>/dev/null)" = "$suite" ] ||
            { echo "$name: $chroot is not what mmdebstrap made"; failed=1; }
        [ ! -d "$chroot/dev" ] || [ -z "$(ls -A "$chroot/dev")" ] ||
            { echo "$name: the chroot's /dev holds $(ls -A "$chroot/dev")"; failed=1; }
    fi
done <<CASES
own_sources|0|trixie|trixie||cmake,g++|OFF|none|0|I: success|0|--mode=root --variant=apt --architectures=amd64,arm64 --include=cmake,g++ trixie $chroot.new $archive_words|I: success|-
kept|0|trixie|trixie||cmake,g++|OFF|-|1|E: not to be run|0|-|kept the one made before|-
other_packages|0|trixie|trixie||cmake,g++,musl-dev:arm64|OFF|-|0|I: success|0|--mode=root --variant=apt --architectures=amd64,arm64 --include=cmake,g++,musl-dev:arm64 trixie $chroot.new $archive_words|I: success|-
other_suite|0|sid|trixie||cmake,g++|OFF|-|0|I: success|0|--mode=root --variant=apt --architectures=amd64,arm64 --include=cmake,g++ sid $chroot.new deb $archive sid main|I: success|-
mirror|0|trixie|trixie|$mirror|cmake,g++|OFF|-|0|I: success|0|--mode=root --variant=apt --architectures=amd64,arm64 --include=cmake,g++ trixie $chroot.new deb $mirror trixie main|I: success|-
mirror_kept|0|trixie|none|$mirror|cmake,g++|OFF|-|1|E: not to be run|0|-|kept the one made before|-
not_root|1000|trixie|trixie||cmake,g++|OFF|none|0|I: success|0|--mode=unshare --variant=apt --architectures=amd64,arm64 --include=cmake,g++ trixie $chroot.tar $archive_words|I: success|-
given_holds|0|trixie|trixie||cmake,g++|ON|by-hand|1|E: not to be run|0|-|which holds every package|-
given_holds_not_root|1000|trixie|trixie||cmake,g++|ON|by-hand|1|E: not to be run|0|-|which holds every package|-
given_lacks|0|trixie|trixie||cmake,strace,g++,musl-dev:arm64|ON|by-hand|1|E: not to be run|1|-|the test chroot $chroot, made before|musl-dev:arm64 strace
given_made|0|trixie|trixie||cmake,g++|ON|none|0|I: success|0|--mode=root --variant=apt --architectures=amd64,arm64 --include=cmake,g++ trixie $chroot.new $archive_words|I: success|-
given_kept|0|trixie|trixie||cmake,g++|ON|-|1|E: not to be run|0|-|kept the one made before|-
unreachable|0|trixie|trixie||cmake,g++|OFF|none|100|$fetch\nE: apt-get update failed|1|--mode=root --variant=apt --architectures=amd64,arm64 --include=cmake,g++ trixie $chroot.new $archive_words|apt could not reach (Temporary failure resolving 'archive.invalid'); name a mirror with FIXEDTEXT_CHROOT_MIRROR|-
unreachable_not_root|1000|trixie|trixie||cmake,g++|OFF|none|100|$fetch\nE: apt-get update failed|1|--mode=unshare --variant=apt --architectures=amd64,arm64 --include=cmake,g++ trixie $chroot.tar $archive_words|name a mirror with FIXEDTEXT_CHROOT_MIRROR|-
not_root_refused|1000|trixie|trixie||cmake,g++|OFF|none|1|E: newuidmap failed|1|--mode=unshare --variant=apt --architectures=amd64,arm64 --include=cmake,g++ trixie $chroot.tar $archive_words|needs newuidmap (Debian: uidmap) and subordinate ids|-
no_sources|0|trixie|none||cmake,g++|OFF|none|0|I: success|1|-|this machine's apt sources name none (or apt-get update has not read them); name a mirror with FIXEDTEXT_CHROOT_MIRROR|-
CASES
exit "$failed"
