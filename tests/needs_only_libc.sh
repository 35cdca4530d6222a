#!/bin/sh
# needs_only_libc.sh PROGRAM
# The programs link against the C library alone: no libstdc++, no libgcc_s.
# The C library is libc.so.6 and, where a hardened build takes its stack
# guard from there (32-bit ARM), the dynamic loader.
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo "$1 needs: $needed"
status=1
for library in $needed; do
    case $library in
        libc.so.6) status=0 ;;
        ld-linux*.so.*) ;;
        *) exit 1 ;;
    esac
done
exit $status
