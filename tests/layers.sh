#!/usr/bin/env bash
# The shared code's folders are layers, each including only the layers
# below it (and itself): system and kernel at the bottom, then bytes,
# numbers, the implementations over them (simd), rows, print, and the run
# at the top.
# usage: layers.sh COMMON_DIR
set -euo pipefail
common=$1
rank() {
    case $1 in
        kernel|system) echo 0 ;; bytes) echo 1 ;; numbers) echo 2 ;; simd) echo 3 ;; rows|print) echo 4 ;;
        run) echo 5 ;;
        *) echo "unknown layer: $1" >&2; exit 1 ;;
    esac
}
status=0
for file in "$common"/*/*.h; do
    layer=$(basename "$(dirname "$file")")
    mine=$(rank "$layer")
    while read -r included; do
        other=${included%%/*}
        theirs=$(rank "$other")
        if [ "$theirs" -gt "$mine" ] || { [ "$theirs" -eq "$mine" ] && [ "$other" != "$layer" ]; }; then
            echo "${file#"$common"/} includes $included, which is not below it" >&2
            status=1
        fi
    done < <(sed -n 's/^#include "\([a-z_]*\/[a-z_0-9]*\.h\)".*/\1/p' "$file")
done
exit $status
