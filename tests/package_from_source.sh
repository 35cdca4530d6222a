#!/usr/bin/env bash
# The packages as a distribution makes them: from the source tree alone, as
# `git archive` gives it (no .git, no build directories), configured,
# built and packaged twice, in two directories of different names, the
# second under umask 077, and the packages of the two the same bytes, with
# Debian's modes and the maintainer that was asked for.  Neither git nor a
# SOURCE_DATE_EPOCH from outside is needed: the date comes from the
# changelog in the tree.
# usage: package_from_source.sh SOURCE_DIR [BUILD_DIR]: BUILD_DIR, the
# running build, is left out of the copy where it lies in the tree.
set -euo pipefail
source "$(dirname "$0")/support/copy_tree.sh"
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

copy_tree "$src" "$work/tree" "${2:-}"
maintainer='A B <a@example.org>'
for place in one two-two; do
    mkdir -p "$work/$place/debs"
    cp -a "$work/tree" "$work/$place/source"
    (
        cd "$work/$place"
        unset SOURCE_DATE_EPOCH
        [ "$place" = one ] || umask 077
        cmake -S source -B build -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF -DPACKAGE_MAINTAINER="$maintainer" >/dev/null
        cmake --build build -j "$(nproc)" >/dev/null
        (cd build && cpack -G DEB -B "$work/$place/debs" >/dev/null)
        if [ -d build/arm ]; then
            (cd build/arm && cpack -G DEB -B "$work/$place/debs" >/dev/null)
        fi
    ) || fail "the tree in $place did not build its packages"
done
debs=$(cd "$work/one/debs" && ls ./*.deb)
[ -n "$debs" ] || fail "no packages"
for deb in $debs; do
    if ! cmp "$work/one/debs/$deb" "$work/two-two/debs/$deb"; then
        for place in one two-two; do
            echo "--- $deb from $place:" >&2
            dpkg-deb -I "$work/$place/debs/$deb" >&2
            dpkg-deb --ctrl-tarfile "$work/$place/debs/$deb" | tar -xOf - ./md5sums >&2
            dpkg -x "$work/$place/debs/$deb" "$work/$place/unpacked"
        done
        for file in $(cd "$work/one/unpacked" && find . -type f); do
            if ! cmp -s "$work/one/unpacked/$file" "$work/two-two/unpacked/$file"; then
                echo "--- $file differs at:" >&2
                cmp -l "$work/one/unpacked/$file" "$work/two-two/unpacked/$file" | head -20 >&2 || true
            fi
        done
        # The programs as built, before the packages strip them.
        for built in build/arm/common_char/common_char build/min_angle/min_angle; do
            [ -f "$work/one/$built" ] || continue
            for part in -sW -SW -x.comment; do
                diff <(readelf $part "$work/one/$built" 2>&1) <(readelf $part "$work/two-two/$built" 2>&1) | head -20 >&2 || true
            done
        done
        fail "$deb differs between the two builds"
    fi
done
for deb in $debs; do
    [ "$(dpkg-deb -f "$work/one/debs/$deb" Maintainer)" = "$maintainer" ] ||
        fail "$deb: Maintainer: $(dpkg-deb -f "$work/one/debs/$deb" Maintainer)"
    modes=$(dpkg-deb --contents "$work/one/debs/$deb" | awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--|lrwxrwxrwx)$/ && !($1 == "-rwxr-xr-x" && $NF ~ /^\.\/usr\/bin\//) { print $1, $NF }')
    [ -z "$modes" ] || fail "$deb: modes that are not Debian's: $modes"
done
echo "the same packages from both trees, one built under umask 077: $(echo $debs)"
