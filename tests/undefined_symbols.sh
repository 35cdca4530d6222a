#!/bin/sh
# undefined_symbols.sh NM OBJECT [ALLOWED...]
# Fails when OBJECT refers to any symbol outside ALLOWED: a kernel calls
# nothing (its guard may call exit), and a driver object uses the C library
# and the one routine it leaves to be linked in.
nm=$1 object=$2
shift 2
status=0
for symbol in $("$nm" -u --format=just-symbols "$object"); do
    allowed=no
    for name in "$@"; do
        [ "$symbol" = "$name" ] && allowed=yes
    done
    if [ $allowed = no ]; then
        echo "$object refers to $symbol" >&2
        status=1
    fi
done
exit $status
