#!/bin/sh
# defines_only.sh NM OBJECT NAME...
# Fails when OBJECT defines any global name other than NAME..., of any
# kind (strong, weak, common or GNU-unique, which the linker also merges
# with the program's own), or carries debugging sections: what it is linked
# into may define anything else, and it ships without them.
nm=$1 object=$2
shift 2
status=0
defined=$("$nm" -g --defined-only -P "$object" | awk '{ print $1 }' | sort)
expected=$(printf '%s\n' "$@" | sort)
if [ "$defined" != "$expected" ]; then
    echo "$object defines:" $defined >&2
    status=1
fi
debug=$(LC_ALL=C readelf -SW "$object" | grep -o ' \.debug[^ ]*' | tr -d ' ' | tr '\n' ' ')
if [ -n "$debug" ]; then
    echo "$object carries debugging sections: $debug" >&2
    status=1
fi
exit $status
