#!/usr/bin/env bash
# Times vornalix on generated BASIC sources against grep, wc, cat and a
# write floor.
#
#   bench/run_benchmark.sh [--runs N] [--build DIR] [--base PROGRAM] [--quick]
#
# Builds vornalix, the source generator, the write floor and the terminal
# timing (Release) in DIR (default build-bench), generates the sources into
# a temporary directory, which is deleted at the end, and prints:
#   1. on three sources of 100 MB (realistic text, quiet text with a
#      conflict on fewer than 0.1% of lines, and a conflict on every line),
#      the median and fastest of N runs (default 7) of vornalix with
#      redirected input and output, of vornalix scanning sequentially (the
#      same program built with settings that start no workers),
#      grep -c -i -F with the eight patterns of the rules, wc -l, cat to
#      /dev/null and the write floors (one thread reading the source in
#      64 KiB blocks and writing a file of the report's size in 512-byte
#      writes, or in 64 KiB writes, over the file of its run before, which
#      it cuts first as the program cuts an old report), run in turn as
#      whole processes, and the ratio of vornalix's median to each, with
#      the targets; on the realistic and the conflicting source also
#      vornalix over the files of the run before, which the targets against
#      the floors take;
#   2. vornalix on a pseudo-terminal of 80x25 against the redirected run,
#      on the realistic and the quiet source;
#   3. vornalix's time and peak resident memory on 10 MB, 100 MB and 1 GB
#      sources, and the growth of its time against the growth of the input;
#      the peak memory on 1 GB with a conflict on every line;
#   4. time and peak memory on pathological sources (one line of 30,000
#      bytes repeated, lone CRs, NULs, a conflict on every line, and 1 GB of
#      LF bytes, which must fail at the line limit), with the system calls
#      that strace counts when it is installed;
#   5. pinned to two processors (the first two that the script may use),
#      vornalix against vornalix scanning sequentially on every kind of
#      source of 100 MB, run by turns; with --base, the base beside them.
# The sequential runs are of vornalix_sequential, the same program linked
# with settings that start no worker.
# --base PROGRAM times another vornalix (an earlier build) beside this one
# in section 1 and checks on every source of the run that both write the
# same standard output, standard error, STUB.BAT and VORNALIX.RPT (the
# header's date and time left out). --quick leaves out the 1 GB sources.
# Pin it to one idle processor for steadier figures: taskset -c N ...
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-bench"
runs=7
quick=0
base=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --base) base=$(realpath "$2"); shift 2 ;;
    --quick) quick=1; shift ;;
    *) echo "usage: $0 [--runs N] [--build DIR] [--base PROGRAM] [--quick]" >&2; exit 2 ;;
  esac
done

readonly patterns=(-e 'FOR INPUT ' -e 'INPUT ' -e 'VAL(' -e 'READ ' -e 'LPT1: ' -e 'LPRINT' -e 'COM1:' -e 'COM2:')
readonly answer=$'BENCH\r'
readonly seed=1
readonly mb=$((1024 * 1024))

gnu_time=/usr/bin/time
if [[ ! -x $gnu_time ]]; then
  gnu_time=""
  echo "note: /usr/bin/time is missing (Debian: apt-get install time); peak memory is not measured"
fi
have_strace=0
command -v strace >/dev/null && have_strace=1

echo "== building vornalix and the tools (Release) in $build"
mkdir -p "$build"
if ! { cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORNALIX_TESTS=OFF &&
       cmake --build "$build" -j"$(nproc)" --target vornalix vornalix_sequential generate_source write_floor pty_timing; } \
       >"$build/bench-build.log" 2>&1; then
  cat "$build/bench-build.log" >&2
  exit 1
fi
vornalix="$build/vornalix"
sequential="$build/bench/vornalix_sequential"
generate="$build/bench/generate_source"
floor="$build/bench/write_floor"
pty_timing="$build/bench/pty_timing"
echo "load: $(uptime | sed 's/.*load average/load average/')"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '%s' "$answer" >answer.txt

now() { echo "${EPOCHREALTIME:-$(date +%s.%N)}"; }
calc() { awk "BEGIN {printf \"%.6f\", $1}"; }
met() { if awk "BEGIN {exit !($1)}"; then echo met; else echo "NOT met"; fi; }

# Seconds that one run of the command takes, start to end of the process.
seconds() {
  local start end
  start=$(now)
  "$@"
  end=$(now)
  calc "$end - $start"
}

# A run that fails (the LF-only source) is timed like any other; the line
# that vornalix writes on standard error after such a run stays out of the
# tables.
run_vornalix() { "$vornalix" <answer.txt >/dev/null 2>&1 || true; }
run_base() { "$base" <answer.txt >/dev/null 2>&1 || true; }
run_base_over_old() { run_base; }
run_sequential() { "$sequential" <answer.txt >/dev/null 2>&1 || true; }
# The same run over the files that the run before it left behind.
run_vornalix_over_old() { run_vornalix; }
# The files of the run before are removed before a run is timed, so that
# each run finds the directory as a first run does. Over an old report the
# run first cuts it to length 0; ext4 then makes the report's close write
# all of the new report to the disk at once (its guard for files being
# replaced), and the cut waits while pages of the old one are still being
# written. Section 1 times that case too, as "vornalix over old", and the
# write floors always work that way: each cuts the file of its run before.
# The sync puts what the run before wrote on the disk before the next run
# starts, so that no write-back of it runs beside a timed run.
remove_outputs() { rm -f VORNALIX.RPT STUB.BAT; sync; }
# grep's answer goes to a file: with its output on /dev/null, GNU grep stops
# at the first match.
run_grep() { grep -c -i -F "${patterns[@]}" BENCH.BAS >grep.out || true; }
run_wc() { wc -l BENCH.BAS >wc.out; }
run_cat() { cat BENCH.BAS >/dev/null; }
report_bytes=0
run_floor() { "$floor" BENCH.BAS FLOOR.OUT "$report_bytes" 512; }
run_floor_64k() { "$floor" BENCH.BAS FLOOR64.OUT "$report_bytes" 65536; }

median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
fastest() { tr ' ' '\n' | grep . | sort -g | head -1; }

generate_source() {  # kind size
  "$generate" "$1" "$2" "$seed" BENCH.BAS
  # On the disk, so that no write-back of it runs beside the timed runs,
  # and in the page cache.
  sync
  cat BENCH.BAS >/dev/null
}

# The report without the date and time of its title line (which ends in CR LF).
undated_report() { sed '2s/ as of .* at [0-9][0-9]:[0-9][0-9] o`clock\.\r$/ as of (date) at (time) o`clock.\r/' "$1"; }

# With --base: both programs on the source in place, each in a directory of
# its own, must write the same bytes.
compared=0
differing=0
compare_with_base() {  # what
  [[ -z $base ]] && return 0
  local program side
  for side in new old; do
    program=$vornalix
    [[ $side == old ]] && program=$base
    rm -rf "cmp-$side" && mkdir "cmp-$side"
    (cd "cmp-$side" && ln -s ../BENCH.BAS BENCH.BAS && "$program" <../answer.txt >stdout.out 2>stderr.out || true)
    [[ -f cmp-$side/VORNALIX.RPT ]] && undated_report "cmp-$side/VORNALIX.RPT" >"cmp-$side/report.out"
  done
  local same=1 file
  for file in stdout.out stderr.out report.out STUB.BAT; do
    if [[ -e cmp-new/$file || -e cmp-old/$file ]]; then
      cmp -s "cmp-new/$file" "cmp-old/$file" || { same=0; echo "  DIFFERENT from the base on $1: $file"; }
    fi
  done
  compared=$((compared + 1))
  [[ $same -eq 1 ]] || differing=$((differing + 1))
  rm -rf cmp-new cmp-old
}

# Peak resident memory of one vornalix run, in kilobytes.
peak_kb() {
  if [[ -z $gnu_time ]]; then echo "n/a"; return; fi
  "$gnu_time" -f '%M' -o rss.out "$vornalix" <answer.txt >/dev/null 2>&1 || true
  tail -1 rss.out
}

# Median of n vornalix runs on the source in place, after one run that is
# not timed: a short run that starts on an idle machine here takes up to
# 10 ms longer.
vornalix_median() {
  local n=$1 times="" i
  run_vornalix
  for ((i = 0; i < n; i++)); do
    remove_outputs
    times+="$(seconds run_vornalix) "
  done
  echo "$times" | median
}

size_text() { awk -v b="$1" 'BEGIN {printf (b >= 1073741824 ? "%.1f GB" : "%.1f MB"), b / (b >= 1073741824 ? 1073741824 : 1048576)}'; }

# Section 1 for one source: every tool in turn, runs times. Each target is
# row/tool:ratio, the most that the row's median may take against the
# tool's; a row over old files is timed where a target names one.
time_tools() {  # kind target...
  local kind=$1
  shift
  local targets=("$@")
  generate_source "$kind" 100M
  compare_with_base "$kind 100M"
  remove_outputs
  run_vornalix
  report_bytes=$(stat -c %s VORNALIX.RPT)
  local conflict_lines=$(($(wc -l <VORNALIX.RPT) - 5))
  local bytes tools tool r m f target row rest target_tool ratio
  bytes=$(stat -c %s BENCH.BAS)
  local over_old=0
  [[ " ${targets[*]}" == *" vornalix_over_old/"* ]] && over_old=1
  tools=(vornalix sequential)
  [[ -n $base ]] && tools+=(base)
  [[ $over_old -eq 1 ]] && tools+=(vornalix_over_old)
  [[ $over_old -eq 1 && -n $base ]] && tools+=(base_over_old)
  tools+=(grep wc cat floor floor_64k)
  rm -f FLOOR.OUT FLOOR64.OUT
  declare -A times=()
  for tool in "${tools[@]}"; do remove_outputs; "run_$tool"; done  # once each, not timed
  for ((r = 0; r < runs; r++)); do
    for tool in "${tools[@]}"; do
      [[ $tool != *_over_old ]] && remove_outputs
      times[$tool]+="$(seconds "run_$tool") "
    done
  done
  echo
  echo "-- $kind: $(size_text "$bytes"), $(awk '{print $1}' wc.out) CR LF lines; grep counts $(cat grep.out) matching lines;" \
    "report: $conflict_lines conflict lines, $(size_text "$report_bytes")"
  declare -A medians=()
  for tool in "${tools[@]}"; do medians[$tool]=$(echo "${times[$tool]}" | median); done
  if [[ $over_old -eq 1 ]]; then
    printf '%-18s %10s %10s %10s %16s %16s\n' tool median/s fastest/s MB/s "vornalix/tool" "over old/tool"
  else
    printf '%-18s %10s %10s %10s %16s\n' tool median/s fastest/s MB/s "vornalix/tool"
  fi
  for tool in "${tools[@]}"; do
    m=${medians[$tool]}
    f=$(echo "${times[$tool]}" | fastest)
    printf '%-18s %10.4f %10.4f %10.0f %16.3f' "${tool//_/ }" "$m" "$f" "$(calc "$bytes / $mb / $m")" \
      "$(calc "${medians[vornalix]} / $m")"
    [[ $over_old -eq 1 ]] && printf ' %16.3f' "$(calc "${medians[vornalix_over_old]} / $m")"
    printf '\n'
  done
  for target in "${targets[@]}"; do
    row=${target%%/*}
    rest=${target#*/}
    target_tool=${rest%%:*}
    ratio=${rest#*:}
    echo "target: ${row//_/ }/${target_tool//_/ } <= $ratio: $(met "${medians[$row]} <= $ratio * ${medians[$target_tool]}")" \
      "($(printf '%.3f' "$(calc "${medians[$row]} / ${medians[$target_tool]}")"))"
    if [[ -n $base ]]; then
      local base_row=${row/vornalix/base}
      echo "        ${base_row//_/ }/${target_tool//_/ }: $(printf '%.3f' "$(calc "${medians[$base_row]} / ${medians[$target_tool]}")")"
    fi
  done
}

echo
echo "== 1. sources of 100 MB, $runs runs of each tool, in turn"
time_tools basic vornalix/grep:0.2 vornalix_over_old/floor_64k:1.3
time_tools quiet vornalix/wc:1.0
time_tools conflicts vornalix_over_old/floor:1.0

echo
echo "== 2. on a pseudo-terminal of 80x25 against redirected output, $runs runs each, in turn"
for kind in basic quiet; do
  generate_source "$kind" 100M
  result=$("$pty_timing" "$vornalix" answer.txt "$runs" VORNALIX.RPT STUB.BAT | tail -1)
  ratio=$(awk '{print $NF}' <<<"$result")
  echo "$kind 100 MB: $result; target pty/redirected <= 1.05: $(met "$ratio <= 1.05")"
done

echo
echo "== 3. memory and growth of time (vornalix, median of $runs runs, 3 for 1 GB)"
printf '%-8s %10s %10s %12s %8s\n' source median/s peak/KB "time growth" linear
declare -A scale=()
declare -A peaks=()
sizes=(10M 100M)
[[ $quick -eq 0 ]] && sizes+=(1G)
previous=""
for size in "${sizes[@]}"; do
  generate_source basic "$size"
  [[ $size != 100M ]] && compare_with_base "basic $size"
  scale[$size]=$(vornalix_median "$([[ $size == 1G ]] && echo 3 || echo "$runs")")
  peaks[$size]=$(peak_kb)
  growth="-"
  linear="-"
  if [[ -n $previous ]]; then
    ratio=$(calc "${scale[$size]} / ${scale[$previous]}")
    growth=$(printf 'x%.2f' "$ratio")
    linear=$(met "$ratio >= 8.5 && $ratio <= 11.5")
  fi
  printf '%-8s %10.4f %10s %12s %8s\n' "$size" "${scale[$size]}" "${peaks[$size]}" "$growth" "$linear"
  previous=$size
done
echo "each step is 10 times the input: linear when the time grows by x8.50 to x11.50"
if [[ $quick -eq 0 ]]; then
  generate_source conflicts 1G
  remove_outputs
  peaks[conflicts]=$(peak_kb)
  echo "1 GB with a conflict on every line: peak $(printf '%s' "${peaks[conflicts]}") KB"
fi
echo "target: peak memory < 8 MiB at 10 MB: $(met "${peaks[10M]} < 8192")$([[ $quick -eq 0 ]] && echo ", at 1 GB: $(met "${peaks[1G]} < 8192"), at 1 GB conflicting: $(met "${peaks[conflicts]} < 8192")")"
printf '10 PRINT\r\n' >BENCH.BAS
echo "for comparison, a run on a one-line source: $(printf '%.4f' "$(vornalix_median "$runs")") s"
rm -f BENCH.BAS VORNALIX.RPT

echo
echo "== 4. pathological sources (vornalix, median of 5 runs)"
printf '%-12s %8s %10s %10s %12s  %s\n' kind source median/s peak/KB "time growth" notes
for kind in long-lines lone-crs nuls conflicts; do
  previous=""
  for size in 10M 100M; do
    generate_source "$kind" "$size"
    [[ $kind != conflicts || $size != 100M ]] && compare_with_base "$kind $size"
    t=$(vornalix_median 5)
    peak=$(peak_kb)
    growth="-"
    [[ -n $previous ]] && growth=$(printf 'x%.2f' "$(calc "$t / $previous")")
    notes="report $(size_text "$(stat -c %s VORNALIX.RPT)")"
    if [[ $kind == conflicts && $size == 100M && $have_strace -eq 1 ]]; then
      strace -f -c -e trace=write -o strace.out "$vornalix" <answer.txt >/dev/null 2>&1
      calls=$(awk '$NF == "write" {print $4}' strace.out)
      notes+=", $calls write calls in all, $(($(stat -c %s VORNALIX.RPT) / calls)) bytes each on average"
    fi
    printf '%-12s %8s %10.4f %10s %12s  %s\n' "$kind" "$size" "$t" "$peak" "$growth" "$notes"
    previous=$t
  done
done
lf_size=1G
[[ $quick -eq 1 ]] && lf_size=100M
generate_source line-feeds "$lf_size"
compare_with_base "line-feeds $lf_size"
t=$(vornalix_median 3)
peak=$(peak_kb)
message=$("$vornalix" <answer.txt 2>/dev/null | tr -d '\r' | grep -o 'Untrapped error .*Sorry\.' || true)
notes="\"$message\""
if [[ $have_strace -eq 1 ]]; then
  strace -f -c -e trace=read -o strace.out "$vornalix" <answer.txt >/dev/null 2>&1 || true
  notes+=", $(awk '$NF == "read" {print $4}' strace.out) read calls in all"
fi
printf '%-12s %8s %10.4f %10s %12s  %s\n' line-feeds "$lf_size" "$t" "$peak" "-" "$notes"
[[ $have_strace -eq 0 ]] && echo "note: strace is not installed (Debian: apt-get install strace); system calls are not counted"

# The first two processors of those the script may use (taskset -c N-M
# bench/run_benchmark.sh pins the whole run).
pair=$(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' |
  awk -F- '{for (c = $1; c <= ($2 == "" ? $1 : $2); ++c) print c}' | head -2 | paste -sd, -)
echo
echo "== 5. pinned to processors $pair: vornalix against vornalix scanning sequentially, $runs runs each, by turns"
if [[ -n $base ]]; then
  printf '%-12s %12s %14s %8s  %-14s %10s %8s  %s\n' kind median/s sequential/s ratio "target: <= 1" base/s "vornalix/base" "target: <= 1"
else
  printf '%-12s %12s %14s %8s  %s\n' kind median/s sequential/s ratio "target: <= 1"
fi
run_pinned() { taskset -c "$pair" "$vornalix" <answer.txt >/dev/null 2>&1 || true; }
run_pinned_sequential() { taskset -c "$pair" "$sequential" <answer.txt >/dev/null 2>&1 || true; }
run_pinned_base() { taskset -c "$pair" "$base" <answer.txt >/dev/null 2>&1 || true; }
for kind in basic quiet conflicts long-lines lone-crs nuls line-feeds; do
  generate_source "$kind" 100M
  run_pinned
  parallel_times=""
  sequential_times=""
  base_times=""
  for ((r = 0; r < runs; r++)); do
    remove_outputs
    parallel_times+="$(seconds run_pinned) "
    remove_outputs
    sequential_times+="$(seconds run_pinned_sequential) "
    if [[ -n $base ]]; then
      remove_outputs
      base_times+="$(seconds run_pinned_base) "
    fi
  done
  p=$(echo "$parallel_times" | median)
  q=$(echo "$sequential_times" | median)
  printf '%-12s %12.4f %14.4f %8.3f  %-14s' "$kind" "$p" "$q" "$(calc "$p / $q")" "$(met "$p <= $q")"
  if [[ -n $base ]]; then
    b=$(echo "$base_times" | median)
    printf ' %10.4f %8.3f  %s' "$b" "$(calc "$p / $b")" "$(met "$p <= $b")"
  fi
  printf '\n'
done

if [[ -n $base ]]; then
  echo
  echo "== outputs against $base: $compared sources compared, $differing with different bytes"
fi
echo "load: $(uptime | sed 's/.*load average/load average/')"
exit 0
