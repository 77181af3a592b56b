#!/usr/bin/env bash
# Configures the source tree in a scratch directory as if one optional
# package were missing, and builds the program alone: the configure step
# must succeed with the one expected message and no warning, and the
# program must build and run.
# Arguments: the cmake program, the C++ compiler, the source directory, the
# package name for CMAKE_DISABLE_FIND_PACKAGE_<name>, the expected message,
# and a target that must then be missing.
set -euo pipefail
source "$(dirname "$0")/../install/common.sh"

cmake_program=$1
compiler=$2
source_dir=$3
package=$4
message=$5
missing_target=$6

build="$scratch/build"
options=(-DCMAKE_CXX_COMPILER="$compiler" -DVORNALIX_WERROR=ON "-DCMAKE_DISABLE_FIND_PACKAGE_$package=ON")
# A compiler cache already on the machine makes the build quicker.
if command -v ccache >/dev/null; then options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

if ! "$cmake_program" -S "$source_dir" -B "$build" "${options[@]}" >"$scratch/configure.log" 2>&1; then
  cat "$scratch/configure.log" >&2
  fail "configuring without $package failed"
  finish
fi
expect_equal "configure lines that give the message" 1 "$(grep -cxF -- "-- $message" "$scratch/configure.log" || true)"
if grep -q 'CMake Warning\|CMake Error\|CMake Deprecation' "$scratch/configure.log"; then
  fail "configuring without $package warned: $(grep -A3 'CMake ' "$scratch/configure.log")"
fi
if "$cmake_program" --build "$build" --target help | grep -w "$missing_target" >/dev/null; then
  fail "the target $missing_target is there without $package"
fi

if ! "$cmake_program" --build "$build" --target vornalix -j2 >"$scratch/build.log" 2>&1; then
  tail -n 30 "$scratch/build.log" >&2
  fail "building vornalix without $package failed"
  finish
fi
version=$("$build/vornalix" --version) || fail "the program built without $package does not run"
[[ "$version" == "vornalix "* ]] || fail "the program built without $package shows the version [$version]"
finish
