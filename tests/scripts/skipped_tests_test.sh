#!/usr/bin/env bash
# scripts/skipped-tests.sh counts the skipped tests of a real ctest run and
# of a GoogleTest log, and groups them by reason: a GoogleTest skip's
# message (its first line), a script's "SKIPPED: " line; passed, failed and
# unstarted tests are not counted.
#   skipped_tests_test.sh SCRIPT CMAKE CTEST
set -euo pipefail
source "$(dirname "$0")/../install/common.sh"
script=$1
cmake_program=$2
ctest_program=$3

# GoogleTest's lines for a test that skips with the given message lines.
gtest_skip() {
  local name=$1
  shift
  echo "[ RUN      ] Suite.$name"
  echo "/src/tests/suite_test.cc:12: Skipped"
  printf '%s\n' "$@"
  echo "[  SKIPPED ] Suite.$name (0 ms)"
}
export -f gtest_skip

project="$scratch/project"
mkdir "$project"
cat >"$project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(skips NONE)
enable_testing()
function(gtest_like name)
  add_test(NAME ${name} COMMAND bash -c "gtest_skip ${name} \"$@\"" bash ${ARGN})
  # What gtest_discover_tests sets on every test it adds.
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()
gtest_like(LoopOne "needs a loop device")
gtest_like(LoopTwo "needs a loop device")
gtest_like(Marked "a & <b> \"c\" 'd'")
gtest_like(TwoLines "first line" "second line")
add_test(NAME Unsaid COMMAND bash -c "echo '/src/a_test.cc:3: Skipped'; echo '[  SKIPPED ] Suite.Unsaid (0 ms)'")
set_tests_properties(Unsaid PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(NAME Script COMMAND bash -c "echo 'SKIPPED: lintian is not installed (Debian: lintian)'; exit 77")
set_tests_properties(Script PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME Passes COMMAND bash -c "echo 'SKIPPED: not really'; echo 'x.cc:1: Skipped'; echo nothing")
add_test(NAME Fails COMMAND bash -c "echo 'SKIPPED: a failure'; exit 1")
set_tests_properties(Fails PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME NotStarted COMMAND /nonexistent/program)
EOF
"$cmake_program" -S "$project" -B "$project/build" >"$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log" >&2; fail "the scratch project does not configure"; finish; }
"$ctest_program" --test-dir "$project/build" --output-junit "$scratch/junit.xml" >"$scratch/ctest.log" 2>&1 || true
grep -q 'tests failed out of 9' "$scratch/ctest.log" || fail "the scratch run did not run 9 tests: $(cat "$scratch/ctest.log")"

expect_equal "the skips of a ctest run" \
  "6 skipped (2: needs a loop device; 1: a & <b> \"c\" 'd'; 1: first line; 1: lintian is not installed (Debian: lintian); 1: no reason given)" \
  "$("$script" junit "$scratch/junit.xml")"

{
  echo "[==========] Running 4 tests from 1 test suite."
  gtest_skip One "the affinity mask cannot be read or set here"
  echo "[ RUN      ] Suite.Runs"
  echo "[       OK ] Suite.Runs (3 ms)"
  gtest_skip Two "the affinity mask cannot be read or set here"
  gtest_skip Three "needs root" "because it mounts"
  echo "[  PASSED  ] 1 test."
  echo "[  SKIPPED ] 3 tests, listed below:"
  echo "[  SKIPPED ] Suite.One"
  echo "[  SKIPPED ] Suite.Two"
  echo "[  SKIPPED ] Suite.Three"
} >"$scratch/gtest.log"
expect_equal "the skips of a GoogleTest log" \
  "3 skipped (2: the affinity mask cannot be read or set here; 1: needs root)" \
  "$("$script" gtest "$scratch/gtest.log")"

# A run without a skip says nothing.
cat >"$project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(skips NONE)
enable_testing()
add_test(NAME Passes COMMAND bash -c "echo 'SKIPPED: not really'")
EOF
"$cmake_program" -S "$project" -B "$project/build" >"$scratch/configure.log" 2>&1
"$ctest_program" --test-dir "$project/build" --output-junit "$scratch/none.xml" >"$scratch/ctest.log" 2>&1 ||
  fail "the run without a skip failed: $(cat "$scratch/ctest.log")"
expect_equal "the skips of a run without one" "" "$("$script" junit "$scratch/none.xml")"
finish
