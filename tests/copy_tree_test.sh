#!/usr/bin/env bash
# copy_tree outside a git checkout, as in a release tree that a packager
# builds in: the sources are copied and nothing that a build left in the
# tree is, whatever the build directory is called.
set -euo pipefail
source "$(dirname "$0")/support/copy_tree.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree"/{src,debian/source,debian/tmp/usr,debian/.debhelper,debian/tool,debian/tool-dev/usr,debian/tests}
mkdir -p "$tree"/{obj-x86_64-linux-gnu,build-debian,out/release,given}
printf 'Source: tool\n\nPackage: tool\nArchitecture: any\n\nPackage: tool-dev\nArchitecture: any\n' >"$tree/debian/control"
for kept in src/a.cpp debian/rules debian/source/format debian/tests/control README.md; do
    echo "$kept" >"$tree/$kept"
done
for left in obj-x86_64-linux-gnu/CMakeCache.txt build-debian/x out/release/CMakeCache.txt out/release/y \
            given/z debian/tmp/usr/f debian/.debhelper/g debian/tool/h debian/tool-dev/usr/i debian/files \
            debian/tool.substvars debian/tool.debhelper.log debian/debhelper-build-stamp; do
    echo "$left" >"$tree/$left"
done
copy_tree "$tree" "$work/copy" "$tree/given" /nonexistent
got=$(cd "$work/copy" && find . -type f | sort | tr '\n' ' ')
want='./README.md ./debian/control ./debian/rules ./debian/source/format ./debian/tests/control ./src/a.cpp '
if [ "$got" != "$want" ]; then
    echo "copied: $got" >&2
    echo "wanted: $want" >&2
    exit 1
fi
echo "copied the sources alone"
