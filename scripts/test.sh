#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test twice: once
# with warnings as errors, once under AddressSanitizer and
# UndefinedBehaviorSanitizer; then the scanner's tests, which run the
# parallel pass's threads, under ThreadSanitizer; then runs each fuzz target
# for a short while.
# VORNALIX_JOBS caps the parallel build and test jobs (default: all
# processors).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-packages.sh" cmake g++ make pkg-config libgtest-dev libgmock-dev libvterm-dev groff-base man-db lintian clang-format e2fsprogs xfsprogs
jobs=${VORNALIX_JOBS:-$(nproc)}
export VORNALIX_JOBS=$jobs

run_suite() {
  local dir=$1
  shift
  cmake -S "$top" -B "$dir" -DVORNALIX_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure --timeout 600
}

echo "== layout of src/ and tests/ (.clang-format)"
"$top/scripts/check-format.sh"
echo "== build with -Wall -Wextra -Werror"
run_suite "$top/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== build with address and undefined-behaviour sanitizers"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "$top/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DVORNALIX_SANITIZE=ON
echo "== scanner tests under the thread sanitizer"
cmake -S "$top" -B "$top/build-tsan" -DVORNALIX_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORNALIX_THREAD_SANITIZE=ON >/dev/null
cmake --build "$top/build-tsan" -j"$jobs" --target scanner_tests
TSAN_OPTIONS=halt_on_error=1 "$top/build-tsan/tests/scanner_tests"
echo "== fuzz targets, 30 seconds each, under address and undefined-behaviour sanitizers"
"$top/fuzz/run_fuzzers.sh" 30
