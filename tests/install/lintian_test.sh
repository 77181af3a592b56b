#!/usr/bin/env bash
# The Debian package passes `lintian -I --pedantic` without a single tag.
# Only an optimised build without sanitizers makes the package that ships:
# other builds cannot carry the fortified library calls and are skipped.
# Arguments: the cpack program, the build directory, the project version,
# and "shipping" when the build is such a build.
set -euo pipefail
source "$(dirname "$0")/common.sh"

cpack_program=$1
build=$2
version=$3
kind=$4

command -v lintian >/dev/null || skip "lintian is not installed (Debian: lintian)"
[ "$kind" = shipping ] ||
  skip "the build is not optimised or has sanitizers; lintian checks the package of a Release build"
build_package "$cpack_program" "$build" "$version"

status=0
lintian -I --pedantic "$deb" >"$scratch/lintian.out" 2>"$scratch/lintian.err" || status=$?
expect_equal "lintian's exit status" 0 "$status"
if [ -s "$scratch/lintian.out" ]; then fail "lintian tags:
$(cat "$scratch/lintian.out")"; fi
# Run as root (as CI does), lintian says so on standard error; that is
# about the machine, not the package.
if grep -vxF 'running with root privileges is not recommended!' "$scratch/lintian.err" >"$scratch/lintian.other"; then
  fail "lintian wrote: $(cat "$scratch/lintian.other")"
fi
finish
