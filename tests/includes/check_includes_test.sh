#!/usr/bin/env bash
# The include check passes the project's own src/, and names the file of
# each include planted against the rooms' rules in a copy of it.
#   check_includes_test.sh CHECKER SOURCE_DIR
set -euo pipefail
checker=$1
source_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fresh_copy() {
  rm -rf "$scratch/src"
  cp -r "$source_dir/src" "$scratch/src"
}

# Plants one include line at the top of a file of the copy; the check must
# fail and name the file and the text given.
expect_caught() {
  local file=$1 line=$2 named=$3
  fresh_copy
  sed -i "1i $line" "$scratch/$file"
  if "$checker" "$scratch" >/dev/null 2>"$scratch/errors"; then
    echo "the check passed $line in $file" >&2
    exit 1
  fi
  grep -Fq "$named" "$scratch/errors" || {
    echo "the check did not name $named for $line in $file:" >&2
    cat "$scratch/errors" >&2
    exit 1
  }
}

fresh_copy
"$checker" "$scratch" >/dev/null

# A room above its own floor, a room beside it that it may not use, the
# one header of the scanner that the link batch may use and another one,
# a bare name, and two headers that include each other.
expect_caught src/console/console.h '#include "driver/run_state.h"' "src/console/console.h: includes \"driver/run_state.h\""
expect_caught src/reasons/source_notes.cc '#include "console/console.h"' "src/reasons/source_notes.cc: includes \"console/console.h\""
expect_caught src/platform/terminal.h '#include "textio/items.h"' "src/platform/terminal.h: includes \"textio/items.h\""
expect_caught src/linkbatch/link_batch.cc '#include "scanner/scan.h"' "src/linkbatch/link_batch.cc: includes \"scanner/scan.h\""
expect_caught src/scanner/scan.cc '#include "items.h"' "src/scanner/scan.cc: includes \"items.h\""
expect_caught src/textio/error_region.h '#include "textio/text_channel.h"' "include cycle:"
expect_caught src/main.cc '#include "scanner/scan.h"' "src/main.cc: includes \"scanner/scan.h\""
echo "the check passes src/ and names every planted wrong include"
