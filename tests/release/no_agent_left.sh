#!/bin/sh
# Fails, naming each, while a gpg-agent serves a GnuPG home under BUILD_DIR:
# one that a test started, as dnf does for each repository's keyring in a
# root, and left running. Run after every other test of the release. Reads
# each process's command line in /proc, which needs no tool.
# Usage: no_agent_left.sh BUILD_DIR
set -u
[ "$#" -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$1
left=""
for process in /proc/[0-9]*; do
    # A process may end between the glob and the read.
    line=$( { tr '\0' ' ' <"$process/cmdline"; } 2>/dev/null) || continue
    case $line in
    *gpg-agent\ *"--homedir $build/"*) left="$left
  ${process#/proc/} $line" ;;
    esac
done
[ -z "$left" ] || { echo "left running:$left"; exit 1; }
echo "no gpg-agent serves a home under $build"
