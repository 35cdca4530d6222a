#!/bin/sh
# defines_only.sh NM OBJECT NAME...
# Fails when OBJECT defines any global name other than NAME...: what it is
# linked into may define anything else.  The C++ runtime's unique objects
# (nm's type u, merged by the linker, never in conflict) are passed over.
nm=$1 object=$2
shift 2
defined=$("$nm" -g --defined-only -P "$object" | awk '$2 != "u" { print $1 }' | sort)
expected=$(printf '%s\n' "$@" | sort)
if [ "$defined" != "$expected" ]; then
    echo "$object defines: $defined" >&2
    exit 1
fi
