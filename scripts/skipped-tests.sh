#!/usr/bin/env bash
# Says how many tests were skipped and why, for the last line of
# scripts/test.sh: "12 skipped (8: REASON; 4: REASON)", the reasons grouped
# by their text, the commonest first; nothing when none was skipped.
#   scripts/skipped-tests.sh junit FILE   ctest's --output-junit file
#   scripts/skipped-tests.sh gtest FILE   the output of a GoogleTest binary
# A test's reason is the first line of its GTEST_SKIP message, or the text
# after "SKIPPED: " that a test script prints before it exits with the skip
# status. ctest marks a skipped test "notrun" with a skipped message that
# names the skip rule (SKIP_RETURN_CODE, SKIP_REGULAR_EXPRESSION_MATCHED);
# a test that could not be started is "notrun" too, but failed, and is not
# counted here.
set -euo pipefail
mode=$1
file=$2
case $mode in
  junit | gtest) ;;
  *) echo "usage: $0 junit|gtest FILE" >&2; exit 2 ;;
esac

reasons=$(awk -v mode="$mode" '
  function unescape(s) {
    if (mode != "junit") return s
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\047", s)
    gsub(/&amp;/, "\\&", s)
    return s
  }
  # One line of a test s output: the reason stands on the line after
  # GoogleTest s "FILE:LINE: Skipped", or after "SKIPPED: ".
  function take(line) {
    if (expect) {
      expect = 0
      if (line !~ /^\[  SKIPPED \]/ && reason == "") reason = line
    }
    if (line ~ /: Skipped$/) expect = 1
    else if (line ~ /^SKIPPED: / && reason == "") reason = substr(line, 10)
  }
  function count() {
    print (reason == "" ? "no reason given" : unescape(reason))
    reason = ""; expect = 0
  }
  mode == "gtest" {
    # A test s own result line ends with its time; the summary s do not.
    if ($0 ~ /^\[  SKIPPED \] .* \([0-9]+ ms\)$/) count()
    else take($0)
    next
  }
  /<testcase / { skipped = 0; reason = ""; expect = 0 }
  /<skipped message="SKIP_/ { skipped = 1 }
  {
    line = $0
    if (!output && index(line, "<system-out>")) {
      output = 1
      line = substr(line, index(line, "<system-out>") + length("<system-out>"))
    }
    if (output) {
      ends = index(line, "</system-out>")
      if (ends) { line = substr(line, 1, ends - 1); output = 0 }
      take(line)
    }
  }
  /<\/testcase>/ && skipped { count() }
' "$file" | LC_ALL=C sort | uniq -c | LC_ALL=C sort -k1,1nr -k2)

[ -n "$reasons" ] || exit 0
total=0
groups=""
while read -r number reason; do
  total=$((total + number))
  groups+="${groups:+; }$number: $reason"
done <<<"$reasons"
echo "$total skipped ($groups)"
