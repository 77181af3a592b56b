#!/usr/bin/env bash
# Times vornalix on generated BASIC sources against grep, wc and cat.
#
#   bench/run_benchmark.sh [--runs N] [--build DIR] [--quick]
#
# Builds vornalix and the source generator (Release) in DIR (default
# build-bench), generates the sources into a temporary directory, which is
# deleted at the end, and prints:
#   1. on a 100 MB source, the median and fastest of N runs (default 5) of
#      vornalix with redirected input and output (in a directory without
#      the files of an earlier run, and again over them), grep -c -i -F with
#      the eight patterns of the rules, wc -l and cat to /dev/null, run in
#      turn as whole processes, and the ratio of vornalix's median to each;
#   2. vornalix's time and peak resident memory on 10 MB, 100 MB and 1 GB
#      sources, and the growth of its time against the growth of the input;
#   3. time and peak memory on pathological sources (one line of 30,000
#      bytes repeated, lone CRs, NULs, a conflict on every line, and 1 GB of
#      LF bytes, which must fail at the line limit), with the system calls
#      that strace counts when it is installed.
# --quick leaves out the 1 GB sources.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-bench"
runs=5
quick=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --quick) quick=1; shift ;;
    *) echo "usage: $0 [--runs N] [--build DIR] [--quick]" >&2; exit 2 ;;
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

echo "== building vornalix and the generator (Release) in $build"
mkdir -p "$build"
if ! { cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORNALIX_TESTS=OFF &&
       cmake --build "$build" -j"$(nproc)" --target vornalix generate_source; } >"$build/bench-build.log" 2>&1; then
  cat "$build/bench-build.log" >&2
  exit 1
fi
vornalix="$build/vornalix"
generate="$build/bench/generate_source"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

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

# A run that fails (the LF-only source) is timed like any other.
run_vornalix() { printf '%s' "$answer" | "$vornalix" >/dev/null || true; }
# The same run over the files that the run before it left behind.
run_vornalix_over_old() { run_vornalix; }
# The files of the run before are removed before a run is timed, so that
# each run finds the directory as a first run does. Over an old report the
# run first cuts it to length 0; ext4 then makes the report's close write
# all of the new report to the disk at once (its guard for files being
# replaced), and the cut waits while pages of the old one are still being
# written. Section 1 times that case too, as "vornalix over old".
remove_outputs() { rm -f VORNALIX.RPT STUB.BAT; }
# grep's answer goes to a file: with its output on /dev/null, GNU grep stops
# at the first match.
run_grep() { grep -c -i -F "${patterns[@]}" BENCH.BAS >grep.out || true; }
run_wc() { wc -l BENCH.BAS >wc.out; }
run_cat() { cat BENCH.BAS >/dev/null; }

median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
fastest() { tr ' ' '\n' | grep . | sort -g | head -1; }

generate_source() {  # kind size
  "$generate" "$1" "$2" "$seed" BENCH.BAS
  # On the disk, so that no write-back of it runs beside the timed runs,
  # and in the page cache.
  sync
  cat BENCH.BAS >/dev/null
}

# Peak resident memory of one vornalix run, in kilobytes.
peak_kb() {
  if [[ -z $gnu_time ]]; then echo "n/a"; return; fi
  printf '%s' "$answer" | "$gnu_time" -f '%M' -o rss.out "$vornalix" >/dev/null || true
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

echo
echo "== 1. one source of 100 MB, $runs runs of each, in turn"
generate_source basic 100M
bytes=$(stat -c %s BENCH.BAS)
declare -A times=()
tools=(vornalix vornalix_over_old grep wc cat)
for tool in "${tools[@]}"; do "run_$tool"; done  # once each, not timed
for ((r = 0; r < runs; r++)); do
  for tool in "${tools[@]}"; do
    [[ $tool == vornalix ]] && remove_outputs
    times[$tool]+="$(seconds "run_$tool") "
  done
done
printf '%-18s %10s %10s %10s %16s\n' tool median/s fastest/s MB/s "vornalix/tool"
vx_median=$(echo "${times[vornalix]}" | median)
declare -A medians=()
for tool in "${tools[@]}"; do
  m=$(echo "${times[$tool]}" | median)
  medians[$tool]=$m
  f=$(echo "${times[$tool]}" | fastest)
  printf '%-18s %10.3f %10.3f %10.0f %16.2f\n' "${tool//_/ }" "$m" "$f" "$(calc "$bytes / $mb / $m")" \
    "$(calc "$vx_median / $m")"
done
echo "over its old report: vornalix over old / grep = $(calc "${medians[vornalix_over_old]} / ${medians[grep]}")"
echo "source: $(size_text "$bytes"), $(cat wc.out | awk '{print $1}') CR LF lines; grep counts $(cat grep.out) matching lines;" \
  "VORNALIX.RPT: $(($(wc -l <VORNALIX.RPT) - 5)) conflict lines, $(size_text "$(stat -c %s VORNALIX.RPT)")"
peak100=$(peak_kb)
echo "vornalix peak resident memory: $peak100 KB"
echo "targets: vornalix/grep <= 1.0: $(met "$vx_median <= ${medians[grep]}");" \
  "vornalix/wc <= 3.0: $(met "$vx_median <= 3 * ${medians[wc]}");" \
  "peak memory < 8 MB: $(met "$peak100 < 8192")"

echo
echo "== 2. memory and growth of time (vornalix, median of $runs runs, 3 for 1 GB; 100 MB from above)"
printf '%-8s %10s %10s %12s %8s\n' source median/s peak/KB "time growth" linear
declare -A scale=([100M]=$vx_median)
declare -A peaks=([100M]=$peak100)
sizes=(10M 100M)
[[ $quick -eq 0 ]] && sizes+=(1G)
previous=""
for size in "${sizes[@]}"; do
  if [[ $size != 100M ]]; then
    generate_source basic "$size"
    scale[$size]=$(vornalix_median "$([[ $size == 1G ]] && echo 3 || echo "$runs")")
    peaks[$size]=$(peak_kb)
  fi
  growth="-"
  linear="-"
  if [[ -n $previous ]]; then
    ratio=$(calc "${scale[$size]} / ${scale[$previous]}")
    growth=$(printf 'x%.2f' "$ratio")
    linear=$(met "$ratio >= 8.5 && $ratio <= 11.5")
  fi
  printf '%-8s %10.3f %10s %12s %8s\n' "$size" "${scale[$size]}" "${peaks[$size]}" "$growth" "$linear"
  previous=$size
done
echo "each step is 10 times the input: linear when the time grows by x8.50 to x11.50"
printf '10 PRINT\r\n' >BENCH.BAS
echo "for comparison, a run on a one-line source: $(printf '%.4f' "$(vornalix_median "$runs")") s"
rm -f BENCH.BAS VORNALIX.RPT

echo
echo "== 3. pathological sources (vornalix, median of 5 runs)"
printf '%-12s %8s %10s %10s %12s  %s\n' kind source median/s peak/KB "time growth" notes
for kind in long-lines lone-crs nuls conflicts; do
  previous=""
  for size in 10M 100M; do
    generate_source "$kind" "$size"
    t=$(vornalix_median 5)
    peak=$(peak_kb)
    growth="-"
    [[ -n $previous ]] && growth=$(printf 'x%.2f' "$(calc "$t / $previous")")
    notes="report $(size_text "$(stat -c %s VORNALIX.RPT)")"
    if [[ $kind == conflicts && $size == 100M && $have_strace -eq 1 ]]; then
      printf '%s' "$answer" | strace -f -c -e trace=write -o strace.out "$vornalix" >/dev/null
      calls=$(awk '$NF == "write" {print $4}' strace.out)
      notes+=", $calls write calls in all, $(($(stat -c %s VORNALIX.RPT) / calls)) bytes each on average"
    fi
    printf '%-12s %8s %10.3f %10s %12s  %s\n' "$kind" "$size" "$t" "$peak" "$growth" "$notes"
    previous=$t
  done
done
lf_size=1G
[[ $quick -eq 1 ]] && lf_size=100M
generate_source line-feeds "$lf_size"
t=$(vornalix_median 3)
peak=$(peak_kb)
message=$(printf '%s' "$answer" | "$vornalix" | tr -d '\r' | grep -o 'Untrapped error .*Sorry\.' || true)
notes="\"$message\""
if [[ $have_strace -eq 1 ]]; then
  printf '%s' "$answer" | strace -f -c -e trace=read -o strace.out "$vornalix" >/dev/null || true
  notes+=", $(awk '$NF == "read" {print $4}' strace.out) read calls in all"
fi
printf '%-12s %8s %10.3f %10s %12s  %s\n' line-feeds "$lf_size" "$t" "$peak" "-" "$notes"
[[ $have_strace -eq 0 ]] && echo "note: strace is not installed (Debian: apt-get install strace); system calls are not counted"
exit 0
