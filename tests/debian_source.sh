#!/usr/bin/env bash
# The Debian source package, built as a packager builds it: from the
# source tree alone (no .git, no build directories), by dpkg-buildpackage
# (the suite itself skipped: it is what runs this), twice, the second time
# under umask 077, with the same source package and binary packages;
# lintian says nothing of the source package or of any binary one.  Its packages hold what CPack's packages
# of the running build hold and say the same of themselves: one
# changelog, one maintainer, one description and one version for both,
# and debian/changelog at the project's version.
# usage: debian_source.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/support/copy_tree.sh"
src=$1 build=$2
if [ -n "${DEB_RULES_REQUIRES_ROOT:-}" ]; then
    echo "skipped: a package build runs this suite, and does not build itself again"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
project=$(sed -n 's/^project([a-z_]* VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
[ "$version" = "$project" ] || fail "debian/changelog is at $version, CMakeLists.txt at $project"
trailer=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Maintainer)
maintainer=$(sed -n 's/^Maintainer: //p' "$src/debian/control")
[ "$trailer" = "$maintainer" ] || fail "debian/changelog was signed by $trailer, debian/control names $maintainer"

for place in one two; do
    copy_tree "$src" "$work/$place/kernels-$version" "$build"
    (
        cd "$work/$place/kernels-$version"
        [ "$place" = one ] || umask 077
        unset SOURCE_DATE_EPOCH
        DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -us -uc >"$work/$place.log" 2>&1
    ) || { tail -n 40 "$work/$place.log" >&2; fail "dpkg-buildpackage failed in $place"; }
done
changes=$work/one/kernels_${version}_amd64.changes
files=$(awk '/^Files:/ { on = 1; next } /^[^ ]/ { on = 0 } on { print $5 }' "$changes")
for file in $files; do
    # What the build records of itself, its date among it, may differ.
    [ "${file%.buildinfo}" = "$file" ] || continue
    cmp "$work/one/$file" "$work/two/$file" || fail "$file differs between the two builds"
done
tags=$(lintian -EvIL +pedantic --tag-display-limit 0 "$changes" 2>&1 | grep -v 'running with root privileges' || true)
[ -z "$tags" ] || fail "lintian: $tags"

# Beside CPack's packages of the running build: the same files (CMake names
# its targets' file by the build type, None here) and the same fields but
# those that debhelper adds (Source, Installed-Size).
mkdir "$work/cpack"
(cd "$build" && cpack -G DEB -B "$work/cpack" >/dev/null)
listing() { dpkg-deb -c "$1" | awk '$6 != "./" { print $1, $6 }' | sed 's/-targets-[a-z]*\.cmake$/-targets-CONFIG.cmake/' | sort -k2; }
fields() {
    local field
    for field in Package Version Architecture Maintainer Section Priority Multi-Arch Description; do
        echo "$field: $(dpkg-deb -f "$1" "$field")"
    done
    # The same packages, in either order.
    echo "Depends: $(dpkg-deb -f "$1" Depends | tr -d ' ' | tr ',' '\n' | sort | paste -sd,)"
}
for deb in "$work"/cpack/*.deb; do
    name=$(basename "$deb")
    [ -f "$work/one/$name" ] || fail "debian/ builds no $name"
    diff <(listing "$work/one/$name") <(listing "$deb") >&2 || fail "$name: debhelper's files (<) and CPack's (>) differ"
    diff <(fields "$work/one/$name") <(fields "$deb") >&2 || fail "$name: debhelper's fields (<) and CPack's (>) differ"
    diff <(dpkg-deb --fsys-tarfile "$work/one/$name" | tar -xOf - "./usr/share/doc/${name%%_*}/changelog.gz" | zcat) \
         "$src/debian/changelog" >&2 || fail "$name: the changelog is not debian/changelog"
done
for deb in "$work"/one/*.deb; do
    name=$(basename "$deb")
    case $name in *-dbgsym_*) continue ;; esac
    [ -f "$work/cpack/$name" ] || fail "CPack makes no $name"
done
echo "debian/ builds the same packages twice, lintian-clean, holding what CPack's hold: $(cd "$work/one" && echo *.deb)"
