#!/usr/bin/env bash
# `cpack -G DEB` builds a Debian package whose control fields and files are
# right, and whose extracted program runs.
# Arguments: the cpack program, the build directory, the manual page source,
# the project version.
set -euo pipefail
source "$(dirname "$0")/common.sh"

cpack_program=$1
build=$2
manual_page=$3
version=$4

command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed (Debian: dpkg)"
command -v dpkg >/dev/null || skip "dpkg is not installed"
[ -x "$cpack_program" ] || command -v "$cpack_program" >/dev/null || skip "cpack is not installed"
[ -f "$build/CPackConfig.cmake" ] || skip "no CPackConfig.cmake in $build"

out="$scratch/out"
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

field() { dpkg-deb -f "$deb" "$1"; }
expect_equal "Package" vornalix "$(field Package)"
expect_equal "Version" "$version" "$(field Version)"
expect_equal "Architecture" "$arch" "$(field Architecture)"
expect_equal "Section" devel "$(field Section)"
expect_equal "Priority" optional "$(field Priority)"
name_and_address='^[^<]+ <[^@>]+@[^>]+>$'
[[ "$(field Maintainer)" =~ $name_and_address ]] ||
  fail "Maintainer is not a name and an address: [$(field Maintainer)]"
description=$(field Description)
[[ "$(head -n 1 <<<"$description")" == *"stub object files"* ]] ||
  fail "the first line of Description is not the summary: [$description]"
[ "$(wc -l <<<"$description")" -gt 1 ] || fail "Description has no long description"
depends=$(field Depends)
for library in libc6 libstdc++6; do
  # A package name in the list, alone or with a version in parentheses.
  grep -qE "(^|, )${library//+/[+]}( \(|,|$)" <<<"$depends" ||
    fail "Depends does not name $library: [$depends]"
done

# Owner, group and mode of every file in the archive.
listing=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $1, $2, $6}')
expect_equal "package contents" \
  "-rwxr-xr-x root/root ./usr/bin/vornalix
-rw-r--r-- root/root ./usr/share/man/man1/vornalix.1" \
  "$(LC_ALL=C sort -k3 <<<"$listing")"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
cmp -s "$manual_page" "$root/usr/share/man/man1/vornalix.1" ||
  fail "the packaged manual page differs from its source"
run_over_pipes "$root/usr/bin/vornalix"
finish
