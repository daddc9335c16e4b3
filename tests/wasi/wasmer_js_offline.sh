#!/bin/sh
# Checks when npm_packages.sh skips the tests under wasmer-js: only when npm
# could not reach its registry, and never under CI=true. npm is played by a
# command that prints what npm would and exits as it would; each case then
# runs a test through npm_packages.sh, as CTest does, and a listing of them.
# Usage: wasmer_js_offline.sh NPM_PACKAGES_SH WORK_DIR
set -u
script=$1 folder=$2
rm -rf "$folder"
mkdir -p "$folder" || exit 1
fake_npm='printf "%b\n" "$1"; exit "$2"'
failed=0

# Each case: its name, CI's value, what npm prints (\n for a line break)
# and its status, then the status of the install and of a test.
while IFS='|' read -r name ci output npm_status install_status test_status; do
    # A note left by an earlier run must not outlive a good install.
    echo "stale note" >"$folder/not-installed"
    log=$(CI=$ci sh "$script" install "$folder" wasmer-js sh -c "$fake_npm" npm "$output" "$npm_status" 2>&1)
    status=$?
    [ "$status" -eq "$install_status" ] ||
        { echo "$name: the install exited $status, not $install_status: $log"; failed=1; }
    log=$(sh "$script" run "$folder" sh -c 'echo ran' 2>&1)
    status=$?
    [ "$status" -eq "$test_status" ] ||
        { echo "$name: a test exited $status, not $test_status: $log"; failed=1; }
    case $test_status:$log in
    0:ran | 77:"wasmer-js is not installed: npm could not reach its registry"*) ;;
    *) echo "$name: a test said: $log"; failed=1 ;;
    esac
    log=$(sh "$script" run "$folder" sh -c 'echo listed' x --gtest_list_tests 2>&1)
    [ "$log" = listed ] || { echo "$name: listing the tests said: $log"; failed=1; }
done <<'CASES'
installed||added 2 packages|0|0|0
refused||npm error code ECONNREFUSED|1|77|77
no_name_older_npm||npm ERR! code ENOTFOUND|1|77|77
no_name_yet||npm error code EAI_AGAIN|1|77|77
timed_out||npm error code ETIMEDOUT|1|77|77
reset||npm error code ECONNRESET|1|77|77
no_answer||npm error code FETCH_ERROR\nnpm error network timeout at: http://127.0.0.1:9/x|1|77|77
refused_under_ci|true|npm error code ECONNREFUSED|1|1|0
no_such_package||npm error code E404|1|1|0
lock_file_out_of_date||npm error code EUSAGE|1|1|0
no_code||npm error something else|1|1|0
bad_answer||npm error code FETCH_ERROR\nnpm error invalid json response body|1|1|0
CASES
exit "$failed"
