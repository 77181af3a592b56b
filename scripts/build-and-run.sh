#!/usr/bin/env bash
# Builds vornalix in ./build and runs it in the current directory.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-packages.sh" cmake g++ make
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DVORNALIX_TESTS=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" >/dev/null
exec "$top/build/vornalix"
