#!/usr/bin/env bash
# Checks the include lines of src/: each file includes only headers of its
# own room and of the rooms below it that its room may use, and no two
# files include each other, directly or through others. Lists every wrong
# include and fails when there is one. The tree is the project's own
# unless one is named.
#   scripts/check-includes.sh [TREE]
set -euo pipefail
tree=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$tree"

# The rooms from the bottom up, and what each may include besides itself.
# A room/header entry allows that one header of the room alone.
declare -A may_use=(
  [platform]=""
  [textio]="platform"
  [scanner]="textio platform"
  [console]="textio platform"
  [linkbatch]="scanner/stubs.h textio platform"
  [reasons]="linkbatch scanner textio platform"
  [driver]="reasons linkbatch scanner console textio platform"
  [main.cc]="driver reasons console platform"
)
# Headers generated into the build tree, by the file that may include them.
declare -A generated=([main.cc]="version.h")

mapfile -t files < <(find src -type f \( -name '*.cc' -o -name '*.h' \) | sort)
wrong=()
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
for file in "${files[@]}"; do
  relative=${file#src/}
  room=${relative%%/*}
  if [ -z "${may_use[$room]+set}" ]; then
    wrong+=("$file: lies in no known room (add it to check-includes.sh)")
    continue
  fi
  while IFS= read -r header; do
    if [[ "$header" != */* ]]; then
      [[ " ${generated[$room]:-} " == *" $header "* ]] && continue
      wrong+=("$file: includes \"$header\", which names no room")
      continue
    fi
    echo "$file src/$header" >>"$edges"
    target=${header%%/*}
    [ "$target" = "$room" ] && continue
    allowed=false
    for use in ${may_use[$room]}; do
      if [ "$use" = "$target" ] || [ "$use" = "$header" ]; then
        allowed=true
        break
      fi
    done
    $allowed || wrong+=("$file: includes \"$header\", but $room may use only: ${may_use[$room]:-nothing of the project}")
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done

# A file that reaches itself through its includes.
cycles=$(awk '
  { next_of[$1] = next_of[$1] " " $2 }
  function visit(node, path,    n, parts, i) {
    if (state[node] == 1) { print path " " node; found = 1; return }
    if (state[node] == 2) return
    state[node] = 1
    n = split(next_of[node], parts, " ")
    for (i = 1; i <= n; i++) visit(parts[i], path " " node)
    state[node] = 2
  }
  END { for (node in next_of) visit(node, "") }
' "$edges")
if [ -n "$cycles" ]; then
  while IFS= read -r cycle; do wrong+=("include cycle:$cycle"); done <<<"$cycles"
fi

if [ ${#wrong[@]} -gt 0 ]; then
  echo "check-includes: wrong includes:" >&2
  printf '  %s\n' "${wrong[@]}" >&2
  exit 1
fi
echo "check-includes: ${#files[@]} files include only what their rooms may use"
