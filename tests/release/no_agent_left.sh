#!/bin/sh
# Fails, naming each, while a gpg-agent serves a GnuPG home under BUILD_DIR:
# one that a test started, as dnf does for each repository's keyring in a
# root, and left running. Run after every other test of the release.
# Usage: no_agent_left.sh PGREP BUILD_DIR
set -u
[ "$#" -eq 2 ] || { echo "usage: $0 PGREP BUILD_DIR" >&2; exit 2; }
pgrep=$1 build=$2
left=$("$pgrep" -a gpg-agent | grep -F -e "--homedir $build/")
if [ -n "$left" ]; then
    printf 'left running:\n%s\n' "$left"
    exit 1
fi
echo "no gpg-agent serves a home under $build"
