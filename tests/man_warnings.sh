#!/bin/sh
# Renders a man page and fails on any warning from man or groff.
# Usage: man_warnings.sh MAN PAGE
set -u
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 "$1" --warnings -E UTF-8 -l "$2" 2>&1 >/dev/null)
status=$?
[ -n "$warnings" ] && printf '%s\n' "$warnings"
[ "$status" -eq 0 ] && [ -z "$warnings" ]
