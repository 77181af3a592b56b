#!/usr/bin/env bash
# Checks that the C++ files under src/ and tests/ (and fuzz/, bench/) of a
# tree are laid out as .clang-format says: lists every file that is not, and
# fails when there is one. The tree is the project's own unless one is
# named.
#   scripts/check-format.sh [TREE]
# CLANG_FORMAT names the formatter (default: clang-format).
set -euo pipefail
tree=${1:-$(cd "$(dirname "$0")/.." && pwd)}
formatter=${CLANG_FORMAT:-clang-format}
if ! command -v "$formatter" >/dev/null; then
  echo "check-format: $formatter not found (Debian: apt-get install clang-format)" >&2
  exit 2
fi
cd "$tree"
mapfile -t files < <(find src tests fuzz bench -type f \( -name '*.cc' -o -name '*.h' \) 2>/dev/null | sort)
# Each file checked apart, several at a time; the names of those that fail.
export formatter
mapfile -t unformatted < <(printf '%s\0' "${files[@]}" | xargs -0 -n 8 -P "$(nproc)" sh -c '
  for file; do
    "$formatter" --style=file --dry-run --Werror "$file" >/dev/null 2>&1 || echo "$file"
  done' check | sort)
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "check-format: not formatted (run $formatter -i on them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
