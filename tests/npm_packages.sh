#!/bin/sh
# The npm packages of some tests (wasmer-js, the CycloneDX library), which
# npm installs from its registry. A builder without a network cannot reach
# it: there, and only there, the install leaves a note saying so and exits
# 77, and every test that needs the packages finds the note and exits 77
# too, which CTest counts as skipped. Each test must look for itself, as
# CTest still runs the tests of a fixture whose set-up was skipped. Any
# other failure of npm is a failure, and so is any under CI=true, where the
# registry must be reached.
# Usage: npm_packages.sh install FOLDER WHAT NPM [NPM_OPTION...]
#        npm_packages.sh run FOLDER COMMAND [ARGUMENT...]
# WHAT names the packages in the note.
set -u
mode=$1 folder=$2
shift 2
note="$folder/not-installed"

case $mode in
install)
    what=$1
    shift
    rm -f "$note"
    log=$(cd "$folder" && "$@" 2>&1)
    status=$?
    printf '%s\n' "$log"
    [ "$status" -eq 0 ] && exit 0
    # npm names the error of the call that failed, "npm error code ENOTFOUND"
    # ("npm ERR!" before npm 10), or its own timeouts; a server that never
    # answers is FETCH_ERROR with "network timeout".
    code=$(printf '%s\n' "$log" | sed -n -e 's/^npm error code //p' -e 's/^npm ERR! code //p' | head -n 1)
    case $code in
    ENOTFOUND | EAI_AGAIN | EAI_FAIL | ECONNREFUSED | ECONNRESET | ETIMEDOUT | ESOCKETTIMEDOUT | \
    EHOSTUNREACH | ENETUNREACH | ENETDOWN | ECONNECTIONTIMEOUT | EIDLETIMEOUT | ERESPONSETIMEOUT | \
    ETRANSFERTIMEOUT) ;;
    FETCH_ERROR) printf '%s\n' "$log" | grep -Eq '^npm (error|ERR!) network timeout at' || exit 1 ;;
    *) exit 1 ;;
    esac
    if [ "${CI:-}" = true ]; then
        echo "npm could not reach its registry ($code), which CI must reach"
        exit 1
    fi
    echo "$what is not installed: npm could not reach its registry ($code); skipping the tests that need it" >"$note"
    cat "$note"
    exit 77
    ;;
run)
    # Listing a suite's tests needs no package.
    case " $* " in
    *" --gtest_list_tests "*) exec "$@" ;;
    esac
    if [ -f "$note" ]; then
        cat "$note"
        exit 77
    fi
    exec "$@"
    ;;
*)
    echo "usage: npm_packages.sh install FOLDER WHAT NPM [NPM_OPTION...] | run FOLDER COMMAND [ARGUMENT...]" >&2
    exit 2
    ;;
esac
