#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each one for a bounded time, starting
# from its seed corpus in fuzz/corpus/<target>. Fails on any finding; the
# input that caused it is kept under <build>/fuzz-findings.
#
#   fuzz/run_fuzzers.sh [seconds per target, default 30] [target ...]
#
# Targets: scan_source name_entry dos_names key_decoder basic_reading
# (default: all, one after the other). VORNALIX_FUZZ_BUILD sets the build directory (default
# build-fuzz); VORNALIX_FUZZ_JOBS runs that many fuzzing processes per
# target (libFuzzer's fork mode; default 1, a single process); VORNALIX_JOBS
# caps the parallel build jobs. New inputs found are kept in <build>/fuzz-corpus, so a
# later run goes on from where this one stopped.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(scan_source name_entry dos_names key_decoder basic_reading)
build=${VORNALIX_FUZZ_BUILD:-$top/build-fuzz}
jobs=${VORNALIX_FUZZ_JOBS:-1}

"$top/scripts/install-packages.sh" cmake make clang libclang-rt-dev

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORNALIX_FUZZ=ON -DVORNALIX_SANITIZE=ON -DVORNALIX_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzzers -j"${VORNALIX_JOBS:-$(nproc)}"

findings="$build/fuzz-findings"
mkdir -p "$findings"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for target in "${targets[@]}"; do
  fuzzer="$build/fuzz/${target}_fuzzer"
  seeds="$top/fuzz/corpus/$target"
  corpus="$build/fuzz-corpus/$target"
  if [ ! -x "$fuzzer" ] || [ ! -d "$seeds" ]; then
    echo "no fuzz target $target" >&2
    failed+=("$target")
    continue
  fi
  mkdir -p "$corpus"
  echo "== $target: ${seconds}s"
  log="$build/fuzz-$target.log"
  parallel=()
  [ "$jobs" -le 1 ] || parallel=(-fork="$jobs")
  # New inputs go into the first corpus directory; the seeds stay as they are.
  if "$fuzzer" "$corpus" "$seeds" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$findings/$target-" "${parallel[@]}" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$log" || true
  else
    echo "FINDING in $target (log: $log, input: $findings/$target-*):" >&2
    grep -E -A3 'ERROR|property broken|runtime error' "$log" | head -n 20 >&2 || tail -n 20 "$log" >&2
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
echo "no findings"
