#!/bin/sh
# Renders the man page at every width from 60 to 100 columns and fails on any
# warning from man or groff, or when a quoted system message is broken
# across lines or hyphenated: each must show whole, as the program prints it.
# Usage: man_page.sh MAN PAGE
set -u
# man-db runs groff in a seccomp sandbox, which refuses the system calls
# of a library preloaded into every process, such as libfaketime under
# reprotest's time variation, and the render fails. The page is our own.
export MAN_DISABLE_SECCOMP=1
man=$1 page=$2
warnings=$(mktemp) || exit 1
trap 'rm -f "$warnings"' EXIT
status=0
width=60
while [ "$width" -le 100 ]; do
    text=$(LC_ALL=C.UTF-8 MANWIDTH=$width "$man" --warnings -E UTF-8 -l "$page" 2>"$warnings") ||
        { echo "man failed at $width columns"; status=1; }
    if [ -s "$warnings" ]; then
        printf 'at %s columns:\n' "$width"
        cat "$warnings"
        status=1
    fi
    for message in 'No space left on device' 'Broken pipe'; do
        printf '%s\n' "$text" | grep -Fq "“$message”" ||
            { printf 'at %s columns, “%s” is not shown whole\n' "$width" "$message"; status=1; }
    done
    width=$((width + 1))
done
exit "$status"
