# Shared by the install and package tests: a temporary directory that goes
# away at the end, skipping with a reason, failing checks that are counted,
# and one real run of an installed program over pipes.

readonly kSkipStatus=77
failures=0

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vornalix-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

skip() {
  echo "SKIPPED: $*"
  exit "$kSkipStatus"
}

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# expect_equal what expected actual
expect_equal() {
  if [ "$2" != "$3" ]; then
    fail "$1: expected [$2], got [$3]"
  fi
}

# expect_file_bytes what file expected-bytes (printf format without arguments)
expect_file_bytes() {
  local expected="$scratch/expected.$$"
  printf "$3" >"$expected"
  if ! cmp -s "$expected" "$2"; then
    fail "$1 differs from what was expected:"
    diff <(od -An -c "$expected") <(od -An -c "$2") >&2 || true
  fi
}

# expect_compressed_copy what source file.gz: the file is the source
# compressed by gzip at its best (header byte 8 is 2) and without a time
# stamp (header bytes 4 to 7 are zero), as Debian wants it.
expect_compressed_copy() {
  local what=$1 source=$2 compressed=$3
  if [ ! -f "$compressed" ]; then
    fail "$what: no $compressed"
    return
  fi
  gzip -dc "$compressed" | cmp -s "$source" - || fail "$what differs from its source once uncompressed"
  expect_equal "$what: time stamp and compression level in the gzip header" "0 0 0 0 2" \
    "$(od -An -tu1 -j4 -N5 "$compressed" | xargs)"
}

# build_package cpack-program build-directory version: makes the Debian
# package of the build in the scratch directory and sets $deb to it; skips
# when the tools are missing, fails when no package comes out.
build_package() {
  local cpack_program=$1 build=$2 version=$3
  command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed (Debian: dpkg)"
  command -v dpkg >/dev/null || skip "dpkg is not installed"
  [ -x "$cpack_program" ] || command -v "$cpack_program" >/dev/null || skip "cpack is not installed"
  [ -f "$build/CPackConfig.cmake" ] || skip "no CPackConfig.cmake in $build"

  local out="$scratch/out"
  if ! "$cpack_program" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack -G DEB failed"
    finish
  fi
  arch=$(dpkg --print-architecture)
  deb="$out/vornalix_${version}_${arch}.deb"
  if [ ! -f "$deb" ]; then
    fail "no package $deb; cpack made: $(ls "$out")"
    finish
  fi
}

# run_over_pipes program: one whole run in a fresh directory with a source
# that rules out NOFLTIN, NOEDIT and NOLPT, checking the exit status, the
# files written and the note on NOFLTIN, which an input of a string alone
# rules out.
run_over_pipes() {
  local program=$1
  local dir="$scratch/run"
  rm -rf "$dir"
  mkdir "$dir"
  printf '10 PRINT "HI"\r\n   20 input a$\r\n30 LPRINT A$\r\n\x1a' >"$dir/prog.bas"

  local status=0
  (cd "$dir" && printf 'prog\r' | "$program" >"$scratch/stdout" 2>"$scratch/stderr") || status=$?
  expect_equal "exit status of a normal run" 0 "$status"
  expect_file_bytes "standard error" "$scratch/stderr" \
    'vornalix: note: NOFLTIN was ruled out only by line 2 of the source (as in VORNALIX.RPT), where INPUT reads only strings; it may still be usable\n'
  expect_equal "files after the run" "STUB.BAT VORNALIX.RPT prog.bas" \
    "$(cd "$dir" && LC_ALL=C ls | tr '\n' ' ' | sed 's/ $//')"

  expect_file_bytes "STUB.BAT" "$dir/STUB.BAT" \
    '  @Echo OFF\r\n  Rem STUB.BAT for PROG.OBJ screened by VORNALIX.EXE\r\n  LINK /NOE PROG.OBJ+NOCOM+SMALLERR;\r\n'
  # The report's title line carries the date and time of the run.
  sed '2s/ as of [0-9][0-9]-[0-9][0-9]-[0-9]\{4\} at [0-9][0-9]:[0-9][0-9] / as of DATE at TIME /' \
    "$dir/VORNALIX.RPT" >"$scratch/report"
  expect_file_bytes "VORNALIX.RPT" "$scratch/report" \
    ' \r\nPROG.BAS BASIC source file as of DATE at TIME o`clock.\r\n \r\nLine  --Stub--   Source statement which may conflict...\r\n----  --------   --------------------------------------\r\n   2  NOFLTIN    20 INPUT A$\r\n   2  NOEDIT     20 INPUT A$\r\n   3  NOLPT      30 LPRINT A$\r\n'
  if ! grep -q 'BASIC source file lines in.....:  3 ' "$scratch/stdout"; then
    fail "standard output does not give the line count 3"
  fi
}
