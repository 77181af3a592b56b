#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test twice: once
# with warnings as errors, once under AddressSanitizer and
# UndefinedBehaviorSanitizer; then the scanner's tests, which run the
# parallel pass's threads, under ThreadSanitizer; then runs each fuzz target
# for a short while. The last line says how each step ended: the tests
# passed and skipped in each build (the skips grouped by their reasons),
# the scanner's run under ThreadSanitizer, the fuzzers' findings; or the
# step that failed.
# VORNALIX_JOBS caps the parallel build and test jobs (default: all
# processors).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-packages.sh" cmake g++ make pkg-config libgtest-dev libgmock-dev libvterm-dev groff-base man-db mandoc lintian dos2unix clang-format e2fsprogs xfsprogs python3
jobs=${VORNALIX_JOBS:-$(nproc)}
export VORNALIX_JOBS=$jobs
fuzz_seconds=30
logs=$(mktemp -d)

# What each finished step gave, and the step under way.
results=()
step="the package installation"

summary() {
  local status=$? text="" result detail=""
  for result in "${results[@]+"${results[@]}"}"; do text+="${text:+; }$result"; done
  if [ "$status" -eq 0 ]; then
    echo "== result: all passed: $text"
  else
    # What the failing step got to: its tests' count, or the fuzzers' findings.
    [ -f "$logs/ctest.log" ] && detail=$(ctest_count "$logs/ctest.log" "$logs/junit.xml" || true)
    [ -f "$logs/fuzz.log" ] && detail=$(sed -n 's/^fuzzing failed: /findings in /p' "$logs/fuzz.log" || true)
    echo "== result: FAILED in $step${detail:+, $detail}${text:+ (before it: $text)}"
  fi
  rm -rf "$logs"
}
trap summary EXIT

# "N of T tests passed" from ctest's own count line in the log, which
# counts a skipped test as passed; then how many were skipped and why, from
# its JUnit file when it got to write one.
ctest_count() {
  local log=$1 junit=$2 skipped="" count total failed
  [ -f "$junit" ] && skipped=$("$top/scripts/skipped-tests.sh" junit "$junit")
  count=${skipped%% *}
  sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests failed out of ([0-9]+)$/\2 \1/p' "$log" |
    tail -n 1 | {
    read -r total failed || return 1
    echo "$((total - failed - ${count:-0})) of $total tests passed${skipped:+, $skipped}"
  }
}

run_suite() {
  local dir=$1 label=$2
  shift 2
  rm -f "$logs/ctest.log" "$logs/junit.xml"
  cmake -S "$top" -B "$dir" -DVORNALIX_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure --timeout 600 --output-junit "$logs/junit.xml" |
    tee "$logs/ctest.log"
  results+=("$label: $(ctest_count "$logs/ctest.log" "$logs/junit.xml")")
  rm -f "$logs/ctest.log" "$logs/junit.xml"
}

echo "== layout of src/ and tests/ (.clang-format)"
step="the layout check"
"$top/scripts/check-format.sh"
echo "== includes of src/ (each room uses only the rooms it may)"
step="the include check"
"$top/scripts/check-includes.sh"
echo "== build with -Wall -Wextra -Werror"
step="the build with -Werror"
run_suite "$top/build-test" "-Werror build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== build with address and undefined-behaviour sanitizers"
step="the build with sanitizers"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "$top/build-sanitize" "sanitizer build" -DCMAKE_BUILD_TYPE=Debug -DVORNALIX_SANITIZE=ON
echo "== scanner tests under the thread sanitizer"
step="the scanner tests under ThreadSanitizer"
cmake -S "$top" -B "$top/build-tsan" -DVORNALIX_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORNALIX_THREAD_SANITIZE=ON >/dev/null
cmake --build "$top/build-tsan" -j"$jobs" --target scanner_tests
TSAN_OPTIONS=halt_on_error=1 "$top/build-tsan/tests/scanner_tests" | tee "$logs/tsan.log"
passed=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\.$/\1/p' "$logs/tsan.log" | tail -n 1)
skipped=$("$top/scripts/skipped-tests.sh" gtest "$logs/tsan.log")
results+=("scanner tests under ThreadSanitizer: ${passed:-0} passed${skipped:+, $skipped}")
echo "== fuzz targets, $fuzz_seconds seconds each, under address and undefined-behaviour sanitizers"
step="the fuzzers"
"$top/fuzz/run_fuzzers.sh" "$fuzz_seconds" 2>&1 | tee "$logs/fuzz.log"
targets=$(grep -c '^== ' "$logs/fuzz.log" || true)
rm -f "$logs/fuzz.log"
results+=("fuzzers: $targets targets for ${fuzz_seconds}s each, no findings")
