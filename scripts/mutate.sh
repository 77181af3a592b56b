#!/bin/sh
# Plants each bug of the given files alone in a copy of the tree, builds it,
# runs the tests and says which bugs were caught: scripts/mutate.py --help.
exec python3 "$(dirname "$0")/mutate.py" "$@"
