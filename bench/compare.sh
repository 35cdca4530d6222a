#!/usr/bin/env bash
# min_angle beside its peer, the same kernel behind one scanf call per
# element (scanf_min_angle.cpp), on generated matrices of about 1, 10 and
# 40 MB: both must print the same answer; hyperfine times them, GNU time
# takes min_angle's peak memory.  Writes results/min_angle.md and
# results/min_angle.png beside this script.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
source "$root/tools/packages.sh"
need_packages "${BUILD_PACKAGES[@]}" hyperfine gnuplot-nox time gawk

build=$root/build
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target min_angle scanf_min_angle >/dev/null
ours=$build/min_angle/min_angle
peer=$build/bench/scanf_min_angle
inputs=$build/bench/inputs
results=$here/results
mkdir -p "$inputs" "$results"

# An n x n matrix and an n-vector, "%.6f" of values in [-1, 1], some ten
# bytes an element.
generate() {
    gawk -v n="$1" -v seed="$2" 'BEGIN {
        srand(seed); printf "%d %d\n", n, n
        for (k = 0; k < n * n + n; ++k)
            printf (k % n == n - 1) ? "%.6f\n" : "%.6f ", 2 * rand() - 1
    }'
}

table=$results/min_angle.md
data=$inputs/min_angle.dat
{
    echo "| input | elements | scanf per element (s) | min_angle (s) | ratio | min_angle peak memory | matrix in memory |"
    echo "|---|---|---|---|---|---|---|"
} > "$table"
: > "$data"
for n in 316 1000 2060; do
    file=$inputs/matrix_$n.txt
    [ -s "$file" ] || generate "$n" "$n" > "$file"
    mb=$(gawk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", b / 1e6 }')
    a=$("$ours" < "$file")
    b=$("$peer" < "$file")
    if [ "$a" != "$b" ]; then
        echo "different answers on $file: min_angle $a, scanf peer $b" >&2
        exit 1
    fi
    hyperfine --style basic --warmup 1 --runs 5 --export-csv "$inputs/times_$n.csv" \
        -n scanf "'$peer' < '$file'" -n min_angle "'$ours' < '$file'" >&2
    peer_s=$(gawk -F, '$1 == "scanf" { print $2 }' "$inputs/times_$n.csv")
    ours_s=$(gawk -F, '$1 == "min_angle" { print $2 }' "$inputs/times_$n.csv")
    peak_kb=$(/usr/bin/time -f %M "$ours" < "$file" 2>&1 >/dev/null)
    # n rows of n floats with the allocator's header each, the row table, x.
    matrix_kb=$(( (n * (4 * n + 16) + 8 * n + 4 * n) / 1024 ))
    gawk -v mb="$mb" -v e=$((n * n + n)) -v p="$peer_s" -v o="$ours_s" -v peak="$peak_kb" -v mat="$matrix_kb" 'BEGIN {
        printf "| %s MB | %d | %.3f | %.3f | %.3f | %.1f MiB | %.1f MiB |\n", mb, e, p, o, o / p, peak / 1024, mat / 1024
    }' >> "$table"
    echo "$mb $peer_s $ours_s" >> "$data"
done

gnuplot <<PLOT
set terminal pngcairo size 800,500 noenhanced
set output "$results/min_angle.png"
set title "min_angle end to end: the drivers' reader against one scanf call per element"
set xlabel "input size (MB)"
set ylabel "seconds (mean of 5 runs)"
set key left top
set grid
plot "$data" using 1:2 with linespoints title "scanf per element", \
     "$data" using 1:3 with linespoints title "min_angle"
PLOT

{
    echo
    echo "Measured by bench/compare.sh on $(date -u +%Y-%m-%d), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')."
    echo "Ratio is min_angle's time over its peer's, both in the same run."
} >> "$table"
cat "$table"
