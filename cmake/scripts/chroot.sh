#!/bin/sh
# The chroot that a build is made in (cmake/Chroot.cmake), and what runs
# there.
#
# sources APT_GET SUITE: prints, for the tests' chroots of a new user's
# machine (tests/chroot), the apt source lines of Debian's archive
# for SUITE as this machine's sources name it: a line for each of SUITE's
# releases (its updates and security too) and components, or, for a suite
# the sources do not name, the archive of this machine's own release, which
# serves every suite; nothing where they name no Debian archive.
#
# make ROOT NAME APT_GET MMDEBSTRAP SUITE MIRROR ARCHITECTURES PACKAGES GIVEN:
# makes ROOT, Debian's SUITE for the comma-separated ARCHITECTURES (this
# machine's first) with the comma-separated PACKAGES and apt, from one
# source line, `deb ARCHIVE SUITE main`, the same on every machine: ARCHIVE
# is MIRROR, or, where MIRROR is empty, the archive of this machine's own
# release as its apt sources name it. ROOT/etc/fixedtext-chroot records
# how, so that a chroot made the same way is kept. As root, mmdebstrap
# makes it in place; otherwise in its unshare mode, which needs this user's
# subordinate ids (/etc/subuid, /etc/subgid) and newuidmap, as a tarball,
# unpacked in a user namespace whose root is this user and whose other ids
# are the subordinate ones, as run enters it. GIVEN (ON or OFF) says that
# ROOT was named by the maintainer: a chroot there made otherwise is used as
# it is, but must hold the PACKAGES, else it stops, naming each it lacks.
# Where Debian's archive cannot be reached it stops, saying so.
#
# run ROOT NAME FOLDER... -- COMMAND...: runs COMMAND in ROOT as its root,
# in the current folder, which must be in a FOLDER, in a mount namespace of
# its own whose mounts end with it: ROOT bound onto itself, which podman
# needs, this machine's /proc, /dev and /sys (with the cgroup hierarchy,
# for podman run) but a /dev/shm of its own, where podman keeps its locks,
# and each FOLDER, GnuPG's home and its agent's sockets,
# and the files of certificates that NODE_EXTRA_CA_CERTS and SSL_CERT_FILE
# name, at their own paths. Its environment is empty but for PATH, HOME,
# FIXEDTEXT_IN_CHROOT=NAME, by which a build configured there knows it is
# made there, and those of the caller's that a build and its tests read,
# and proxies.
set -u
mode=$1
shift

# The chroot's root is this user, in a user namespace, where it is not
# root; its other users are this user's subordinate ids.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        unshare --map-auto --map-root-user "$@"
    fi
}

# The archive of this machine's own release, which serves every suite.
archive() {
    "$1" indextargets --format '$(CODENAME) $(REPO_URI) $(RELEASE) $(COMPONENT)' \
        'Origin: Debian' 'Identifier: Packages' |
        awk 'index($3, "-") == 0 && $4 == "main" { print $2; exit }'
}

sources() {
    "$1" indextargets --format '$(CODENAME) $(REPO_URI) $(RELEASE) $(COMPONENT)' \
        'Origin: Debian' 'Identifier: Packages' |
        awk -v suite="$2" '
            $1 == suite || index($1, suite "-") == 1 {
                line = "deb " $2 " " $3 " " $4
                if (!seen[line]++) own = own line "\n"
            }
            index($3, "-") == 0 && $4 == "main" && archive == "" { archive = $2 }
            END {
                if (own != "") printf "%s", own
                else if (archive != "") print "deb " archive " " suite " main"
            }'
}

case $mode in
sources)
    sources "$@"
    ;;
make)
    root=$1 name=$2 apt_get=$3 mmdebstrap=$4 suite=$5 mirror=$6 architectures=$7 packages=$8 given=$9
    stamp="$root/etc/fixedtext-chroot"
    [ -n "$mirror" ] || mirror=$(archive "$apt_get")
    lines=
    [ -z "$mirror" ] || lines="deb $mirror $suite main"
    made=$(printf '%s\n' "Debian $suite for $architectures with $packages" "$lines")
    if [ -d "$root" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$made" ]; then
        echo "the $name chroot: kept the one made before in $root"
        exit 0
    fi
    if [ -d "$root" ] && [ "$given" = ON ]; then
        # dpkg-query names a package it has never heard of on standard
        # error, in its own words, which C's locale keeps as they are.
        # A package named bare and as NAME:ARCH (musl-dev, musl-dev:arm64)
        # is asked for with the chroot's architecture, the first: the bare
        # name would match either.
        native=${architectures%%,*}
        asked=$(echo "$packages" | tr , '\n' | awk -v native="$native" '
            { name[NR] = $0; if (index($0, ":")) qualified[substr($0, 1, index($0, ":") - 1)] = 1 }
            END { for (i = 1; i <= NR; i++) print (name[i] in qualified) ? name[i] ":" native : name[i] }')
        # shellcheck disable=SC2086 # a package a word
        missing=$(as_root env LC_ALL=C chroot "$root" dpkg-query -W -f '${binary:Package} ${db:Status-Status}\n' \
            $asked 2>&1 |
            awk '/^dpkg-query: no packages found matching / { print $NF; next } $2 != "installed" { print $1 }')
        if [ -n "$missing" ]; then
            echo "the $name chroot $root, made before, lacks" $missing >&2
            exit 1
        fi
        echo "the $name chroot: the one made before in $root, which holds every package"
        exit 0
    fi
    if [ -z "$lines" ]; then
        echo "the $name chroot needs Debian's archive: this machine's apt sources name none" \
            "(or apt-get update has not read them); name a mirror with FIXEDTEXT_CHROOT_MIRROR" >&2
        exit 1
    fi
    # Nothing is mounted in the chroot but in a run's own namespace;
    # --one-file-system leaves alone whatever else would be.
    as_root rm -rf --one-file-system "$root" "$root.new" "$root.tar" || exit 1
    mkdir -p "$(dirname "$root")" || exit 1
    log="$root.log"
    echo "the $name chroot: making Debian $suite in $root, its log in $log"
    if [ "$(id -u)" -eq 0 ]; then
        how=root target=$root.new
    else
        how=unshare target=$root.tar
    fi
    set -f
    IFS='
'
    # shellcheck disable=SC2086 # a source line an argument
    set -- --mode=$how --variant=apt --architectures="$architectures" --include="$packages" "$suite" "$target" $lines
    unset IFS
    set +f
    "$mmdebstrap" "$@" </dev/null >"$log" 2>&1
    status=$?
    # Device files cannot be made in a user namespace; run binds /dev.
    if [ "$status" -eq 0 ] && [ "$how" = unshare ]; then
        mkdir -p "$root.new" &&
            as_root tar -C "$root.new" --exclude='./dev/*' -xf "$root.tar" >>"$log" 2>&1 && rm -f "$root.tar"
        status=$?
    fi
    if [ "$status" -eq 0 ]; then
        printf '%s\n' "$made" >"$root.new/etc/fixedtext-chroot" && mv "$root.new" "$root" || exit 1
        tail -n 1 "$log"
        exit 0
    fi
    cat "$log"
    as_root rm -rf --one-file-system "$root.new" "$root.tar"
    # apt names the reason of each download that failed, after the URL.
    reason=$(sed -n 's/^[EW]: Failed to fetch [^ ]*  \(.*\)/\1/p' "$log" | head -n 1)
    if [ -n "$reason" ]; then
        echo "the $name chroot needs Debian's archive, which apt could not reach ($reason);" \
            "name a mirror with FIXEDTEXT_CHROOT_MIRROR, or a chroot made before with FIXEDTEXT_CHROOT_DIR" >&2
    elif [ "$(id -u)" -ne 0 ]; then
        echo "mmdebstrap could not make the $name chroot; as a user who is not root it needs" \
            "newuidmap (Debian: uidmap) and subordinate ids in /etc/subuid and /etc/subgid" >&2
    fi
    exit 1
    ;;
run)
    root=$1 name=$2
    shift 2
    folders=
    while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
        folders="$folders$1
"
        shift
    done
    [ "$#" -gt 0 ] || { echo "usage: chroot.sh run ROOT NAME FOLDER... -- COMMAND..." >&2; exit 2; }
    shift
    [ -f "$root/etc/fixedtext-chroot" ] || [ -d "$root/usr" ] ||
        { echo "no chroot in $root: build the target chroot first" >&2; exit 1; }
    # GnuPG's home, GNUPGHOME or ~/.gnupg, and its agent's sockets where
    # they are not in it (/run/user/UID/gnupg), so that the agent that holds
    # the key signs there too.
    gnupg=${GNUPGHOME:-}
    [ -n "$gnupg" ] || [ ! -d "${HOME:-/nonexistent}/.gnupg" ] || gnupg=$HOME/.gnupg
    if [ -n "$gnupg" ]; then
        GNUPGHOME=$gnupg
        export GNUPGHOME
        folders="$folders$gnupg
"
        sockets=$(gpgconf --list-dirs socketdir 2>/dev/null)
        case $sockets in
        "" | "$gnupg" | "$gnupg"/*) ;;
        *) [ ! -d "$sockets" ] || folders="$folders$sockets
" ;;
        esac
    fi
    # The certificates this machine trusts beyond Debian's, such as a
    # proxy's, by which npm reaches its registry from the chroot too.
    for file in "${NODE_EXTRA_CA_CERTS:-}" "${SSL_CERT_FILE:-}"; do
        [ ! -f "$file" ] || folders="$folders$file
"
    done
    # The command runs where it was asked to, in a folder bound there.
    inside=
    set -f
    IFS='
'
    for folder in $folders; do
        case $PWD/ in "$folder"/*) inside=yes ;; esac
    done
    unset IFS
    set +f
    [ -n "$inside" ] || { echo "chroot.sh run: the current folder, $PWD, is not one bound in the chroot" >&2; exit 2; }
    user=
    [ "$(id -u)" -eq 0 ] || user="--map-auto --map-root-user"
    # The command's words go last: before them, what the caller set of
    # what a build and its tests read of the environment, then the
    # namespace's own commands.
    words=$#
    for variable in CI TERM SOURCE_DATE_EPOCH GNUPGHOME MAKEFLAGS CMAKE_GENERATOR CMAKE_BUILD_PARALLEL_LEVEL \
        CTEST_PARALLEL_LEVEL CTEST_OUTPUT_ON_FAILURE NODE_EXTRA_CA_CERTS SSL_CERT_FILE \
        http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
        eval "[ -z \"\${$variable+set}\" ]" || eval "set -- \"\$@\" \"$variable=\${$variable}\""
    done
    # shellcheck disable=SC2086 # no user namespace for root
    set -- "$@" unshare $user --mount --propagation private sh -c '
        root=$1 folders=$2 here=$3
        shift 3
        mount --bind "$root" "$root" &&
            mount --rbind /proc "$root/proc" &&
            mount --rbind /dev "$root/dev" &&
            mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm" &&
            mount --rbind /sys "$root/sys" || exit 1
        printf "%s" "$folders" | while IFS= read -r folder; do
            if [ -d "$folder" ]; then
                mkdir -p "$root$folder"
            else
                mkdir -p "$(dirname "$root$folder")" && touch "$root$folder"
            fi && mount --bind "$folder" "$root$folder" || exit 1
        done || exit 1
        exec chroot "$root" sh -c '\''cd "$1" && shift && exec "$@"'\'' sh "$here" "$@"' \
        sh "$root" "$folders" "$PWD"
    while [ "$words" -gt 0 ]; do
        set -- "$@" "$1"
        shift
        words=$((words - 1))
    done
    exec env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        FIXEDTEXT_IN_CHROOT="$name" "$@"
    ;;
*)
    echo "usage: chroot.sh sources APT_GET SUITE | make ROOT NAME APT_GET MMDEBSTRAP SUITE MIRROR ARCHITECTURES PACKAGES GIVEN | run ROOT NAME FOLDER... -- COMMAND..." >&2
    exit 2
    ;;
esac
