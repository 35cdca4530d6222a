#!/usr/bin/env bash
# deb-member-modes.sh DEB...: the three members of each package's ar
# archive (debian-binary, control, data) get the mode 0644 that they get
# under umask 022, so that a package is the same bytes whatever the umask
# it was made under.  Each member's 60-byte header holds its mode, 8 bytes
# at 40, and its size, 10 bytes at 48; a member is padded to an even size.
set -euo pipefail
for deb; do
    offset=8 end=$(stat -c %s "$deb")
    while [ "$offset" -lt "$end" ]; do
        header=$(dd if="$deb" bs=1 skip="$offset" count=60 status=none)
        size=$(printf '%s' "${header:48:10}" | tr -d ' ')
        printf '100644  ' | dd of="$deb" bs=1 seek=$((offset + 40)) conv=notrunc status=none
        offset=$((offset + 60 + size + size % 2))
    done
done
