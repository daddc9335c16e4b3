# Sourced by what signs a release with a throwaway key: CI (.ci/run) and
# the tests that make a signed release.
#   signing_key GPG TIME  makes a GnuPG home of its own, exported as
#                         GNUPGHOME, and in it an ed25519 key without a
#                         passphrase, dated TIME (seconds since the epoch),
#                         and sets key to its fingerprint; returns 1, the
#                         home removed, where gpg fails
#   signing_key_remove    stops the home's agent and removes the home
# gpg refuses to sign before the time a key was made, and the release signs
# at SOURCE_DATE_EPOCH: TIME must be no later.

signing_key() {
    # The agent's socket is in the home, whose path must be short: not under
    # the build folder, nor TMPDIR, but the system's temporary folder.
    GNUPGHOME=$(TMPDIR='' mktemp -d -t fixedtext-gnupg.XXXXXX) || return 1
    export GNUPGHOME
    "$1" --batch --no-tty --passphrase '' --faked-system-time "$2!" \
        --quick-generate-key 'fixedtext release test <release-test@fixedtext.invalid>' ed25519 sign never \
        >"$GNUPGHOME/key.log" 2>&1 || { cat "$GNUPGHOME/key.log"; signing_key_remove; return 1; }
    key=$("$1" --batch --with-colons --list-secret-keys 2>/dev/null | sed -n 's/^fpr:*\([0-9A-F]*\):$/\1/p' | head -n 1)
}

signing_key_remove() {
    # The agent may keep its sockets under /run/user instead: removed too.
    gpgconf --homedir "$GNUPGHOME" --kill all
    gpgconf --homedir "$GNUPGHOME" --remove-socketdir 2>/dev/null
    rm -rf "$GNUPGHOME"
}
