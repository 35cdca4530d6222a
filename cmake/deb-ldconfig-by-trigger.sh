#!/usr/bin/env bash
# deb-ldconfig-by-trigger.sh DEB...: a package whose triggers file
# activates ldconfig gets no maintainer scripts that call ldconfig
# themselves, as CPack writes them for every shared library under
# /usr/lib: Debian leaves that to the trigger.  The package is made again
# by dpkg-deb from what it held, with the same dates (SOURCE_DATE_EPOCH)
# and compression.
set -euo pipefail
for deb; do
    grep -qx 'activate-noawait ldconfig' <(dpkg-deb --info "$deb" triggers 2>/dev/null) || continue
    work=$(mktemp -d)
    dpkg-deb --raw-extract "$deb" "$work/tree"
    for script in postinst postrm; do
        if [ -f "$work/tree/DEBIAN/$script" ]; then
            # Only what CPack writes: a call of ldconfig and nothing else.
            if grep -v '^#!\|^set -e\|ldconfig\|^if \|^fi$\|^ *$' "$work/tree/DEBIAN/$script" | grep -q .; then
                echo "$deb: $script does more than call ldconfig" >&2
                exit 1
            fi
            rm "$work/tree/DEBIAN/$script"
        fi
    done
    dpkg-deb --root-owner-group -Zgzip --build "$work/tree" "$deb" >/dev/null
    rm -rf "$work"
done
