#!/usr/bin/env bash
# The manual page.
#   render PAGE: groff and man render it without a single warning, and
#     lexgrog finds its NAME line for the whatis database.
#   lint PAGE: mandoc's lint finds nothing, not even a style message (an
#     example left open, which turns the prose after it into one phrase a
#     line, shows as one).
#   example PAGE PROGRAM SOURCE: every line that the program writes on the
#     screen, into VORNALIX.RPT (but its dated title) and into STUB.BAT for
#     the example source stands, whole, on a line of the rendered page, so
#     that the page's example cannot drift from what the program does.
set -euo pipefail
source "$(dirname "$0")/common.sh"

mode=$1
page=$2

need_groff() {
  command -v groff >/dev/null || skip "groff is not installed (Debian: groff)"
}

render_checks() {
  need_groff
  if ! groff -man -Tutf8 -ww -z "$page" 2>"$scratch/groff.err"; then
    fail "groff failed"
  fi
  if [ -s "$scratch/groff.err" ]; then fail "groff -ww warned: $(cat "$scratch/groff.err")"; fi
  if command -v man >/dev/null; then
    MANPAGER=cat MANWIDTH=80 man --warnings -l "$page" >"$scratch/man.out" 2>"$scratch/man.err" ||
      fail "man -l failed"
    if [ -s "$scratch/man.err" ]; then fail "man -l warned: $(cat "$scratch/man.err")"; fi
    grep -q '^NAME' "$scratch/man.out" || fail "man -l shows no NAME section"
  fi
  if command -v lexgrog >/dev/null; then
    expect_equal "lexgrog's whatis line" \
      "$page: \"vornalix - tell which stub object files a BASIC program can be linked with\"" \
      "$(lexgrog "$page" 2>&1)"
  fi
}

lint_checks() {
  command -v mandoc >/dev/null || skip "mandoc is not installed (Debian: mandoc)"
  local status=0
  mandoc -T lint -W style "$page" >"$scratch/lint.out" 2>&1 || status=$?
  expect_equal "mandoc -T lint -W style exit status" 0 "$status"
  if [ -s "$scratch/lint.out" ]; then fail "mandoc -T lint -W style:
$(cat "$scratch/lint.out")"; fi
}

# expect_on_a_line what text: some rendered line is the text after blanks.
# A page cannot show trailing blanks, so they are left out of the match.
expect_on_a_line() {
  WANT=$2 awk '
    BEGIN { want = ENVIRON["WANT"]; sub(/ +$/, "", want) }
    {
      start = length($0) - length(want) + 1
      if (start >= 1 && substr($0, start) == want && substr($0, 1, start - 1) ~ /^ *$/) found = 1
    }
    END { exit !found }' "$scratch/page.txt" || fail "$1 is not in the manual page: [$2]"
}

example_checks() {
  local program=$1 source=$2
  need_groff
  command -v iconv >/dev/null || skip "iconv is not installed"
  groff -man -Tutf8 -P-cbou "$page" 2>/dev/null >"$scratch/page.txt"

  local dir="$scratch/example"
  mkdir "$dir"
  cp "$source" "$dir/PROG.BAS"
  (cd "$dir" && printf 'prog\r' | "$program" >"$scratch/screen") ||
    fail "the example run failed"

  local line
  while IFS= read -r line; do
    if [ -n "$line" ]; then expect_on_a_line "screen line" "$line"; fi
  done < <(iconv -f CP437 -t UTF-8 "$scratch/screen" | tr -d '\r')
  while IFS= read -r line; do
    if [[ "$line" =~ [^\ ] ]]; then expect_on_a_line "report line" "$line"; fi
  done < <(sed 2d "$dir/VORNALIX.RPT" | tr -d '\r')
  while IFS= read -r line; do
    expect_on_a_line "STUB.BAT line" "$line"
  done < <(tr -d '\r' <"$dir/STUB.BAT")
}

case $mode in
  render) render_checks ;;
  lint) lint_checks ;;
  example) example_checks "$3" "$4" ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
finish
