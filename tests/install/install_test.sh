#!/usr/bin/env bash
# `cmake --install` into a temporary prefix puts exactly the program and its
# manual page in place, and the installed program runs.
# Arguments: the cmake program, the build directory, the manual page source.
set -euo pipefail
source "$(dirname "$0")/common.sh"

cmake_program=$1
build=$2
manual_page=$3

prefix="$scratch/prefix"
if ! "$cmake_program" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log" >&2
  fail "cmake --install failed"
  finish
fi

expect_equal "installed files" "bin/vornalix share/man/man1/vornalix.1" \
  "$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
[ -x "$prefix/bin/vornalix" ] || fail "bin/vornalix is not executable"
cmp -s "$manual_page" "$prefix/share/man/man1/vornalix.1" ||
  fail "the installed manual page differs from its source"

run_over_pipes "$prefix/bin/vornalix"
finish
