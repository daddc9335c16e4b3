# The tests of the release.
