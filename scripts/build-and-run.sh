#!/usr/bin/env bash
# Builds vornalix in ./build and runs it in the current directory, with the
# arguments given (./scripts/build-and-run.sh prog screens PROG.BAS). The
# build's progress goes to standard error, so that standard output is the
# program's alone.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-packages.sh" cmake g++ make >&2
echo "Building $top/build/vornalix" >&2
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DVORNALIX_TESTS=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target vornalix >&2
exec "$top/build/vornalix" "$@"
