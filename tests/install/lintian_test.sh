#!/usr/bin/env bash
# The Debian package made as the README makes it, from a Release build of
# the source tree, passes `lintian -I --pedantic` without a single tag. The
# build under test may be of another kind (with debug information, or with
# sanitizers), whose package would not be the one that ships, so the
# Release build is made here in the scratch directory.
# Arguments: the cmake program, the cpack program, the source directory,
# the project version.
set -euo pipefail
source "$(dirname "$0")/common.sh"

cmake_program=$1
cpack_program=$2
source_dir=$3
version=$4

command -v lintian >/dev/null || skip "lintian is not installed (Debian: lintian)"

build="$scratch/build"
options=(-DCMAKE_BUILD_TYPE=Release -DVORNALIX_TESTS=OFF)
# A compiler cache already on the machine makes the build quicker.
if command -v ccache >/dev/null; then options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
if ! "$cmake_program" -S "$source_dir" -B "$build" "${options[@]}" >"$scratch/configure.log" 2>&1 ||
  ! "$cmake_program" --build "$build" -j2 >"$scratch/build.log" 2>&1; then
  tail -n 30 "$scratch/configure.log" "$scratch/build.log" 2>/dev/null >&2
  fail "the Release build failed"
  finish
fi
expect_equal "the build type of the packaged build" Release \
  "$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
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
