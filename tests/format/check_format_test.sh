#!/usr/bin/env bash
# The layout check passes on a formatted tree and names the file that is
# not formatted.
#   check_format_test.sh CHECKER SOURCE_DIR
set -euo pipefail
checker=$1
source_dir=$2
if ! command -v "${CLANG_FORMAT:-clang-format}" >/dev/null; then
  echo "SKIPPED: ${CLANG_FORMAT:-clang-format} is not installed (Debian: clang-format)"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$source_dir/.clang-format" "$scratch/"
mkdir -p "$scratch/src/driver" "$scratch/tests/driver"
cat >"$scratch/src/driver/tidy.cc" <<'CODE'
int Tidy(int value) { return value + 1; }
CODE
cat >"$scratch/tests/driver/tidy_test.cc" <<'CODE'
int TidyTest() { return 2; }
CODE
"$checker" "$scratch" >/dev/null

printf 'int   Untidy( int value ){return value;}\n' >"$scratch/tests/driver/untidy_test.cc"
if "$checker" "$scratch" 2>"$scratch/errors"; then
  echo "an unformatted file passed the check" >&2
  exit 1
fi
grep -Fq "tests/driver/untidy_test.cc" "$scratch/errors" || {
  echo "the check did not name the unformatted file:" >&2
  cat "$scratch/errors" >&2
  exit 1
}
grep -Fq "tidy.cc" <(grep -v untidy "$scratch/errors") && {
  echo "the check named a formatted file" >&2
  exit 1
}
echo "the check passes a formatted tree and names the unformatted file"
