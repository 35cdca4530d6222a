#!/bin/sh
# needs_only_libc.sh PROGRAM
# The programs link against the C library alone: no libstdc++, no libgcc_s.
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo "$1 needs: $needed"
[ "$needed" = "libc.so.6" ]
