#!/usr/bin/env bash
# `cmake --install` into a temporary prefix puts exactly the program, its
# compressed manual page, the copyright file and the change log in place,
# and the installed program runs.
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

expect_equal "installed files" \
  "bin/vornalix share/doc/vornalix/changelog.gz share/doc/vornalix/copyright share/man/man1/vornalix.1.gz" \
  "$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
[ -x "$prefix/bin/vornalix" ] || fail "bin/vornalix is not executable"
expect_compressed_copy "the installed manual page" "$manual_page" "$prefix/share/man/man1/vornalix.1.gz"
if command -v man >/dev/null; then
  MANPATH="$prefix/share/man" MANPAGER=cat MANWIDTH=80 man vornalix 2>/dev/null | grep '^NAME' >/dev/null ||
    fail "man does not find the installed manual page under $prefix/share/man"
fi

run_over_pipes "$prefix/bin/vornalix"
finish
