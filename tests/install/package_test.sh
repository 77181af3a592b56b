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

build_package "$cpack_program" "$build" "$version"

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
# unix2dos, which the word about Linux line ends names, comes with dos2unix.
expect_equal "Suggests" dos2unix "$(field Suggests)"

# Owner, group and mode of every file in the archive.
listing=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $1, $2, $6}')
expect_equal "package contents" \
  "-rwxr-xr-x root/root ./usr/bin/vornalix
-rw-r--r-- root/root ./usr/share/doc/vornalix/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/vornalix/copyright
-rw-r--r-- root/root ./usr/share/man/man1/vornalix.1.gz" \
  "$(LC_ALL=C sort -k3 <<<"$listing")"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
expect_compressed_copy "the packaged manual page" "$manual_page" "$root/usr/share/man/man1/vornalix.1.gz"
expect_compressed_copy "the packaged change log" "$(dirname "$manual_page")/changelog" \
  "$root/usr/share/doc/vornalix/changelog.gz"
cmp -s "$(dirname "$manual_page")/copyright" "$root/usr/share/doc/vornalix/copyright" ||
  fail "the packaged copyright file differs from its source"
expect_equal "the version in the packaged change log" "vornalix ($version)" \
  "$(gzip -dc "$root/usr/share/doc/vornalix/changelog.gz" | head -n 1 | cut -d' ' -f1-2)"
gzip -dc "$root/usr/share/man/man1/vornalix.1.gz" | grep "^\.TH VORNALIX 1 [0-9-]* \"vornalix $version\"" >/dev/null ||
  fail "the manual page's .TH line does not name vornalix $version"
run_over_pipes "$root/usr/bin/vornalix"
finish
