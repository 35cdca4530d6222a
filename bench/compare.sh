#!/usr/bin/env bash
# The programs end to end on generated inputs of about 40 MB in three
# shapes ("%.6g" of values in [-1000, 1000], short integers, "%.9g"):
# min_angle beside its peer, the same kernel behind one scanf call per
# element (scanf_min_angle.cpp), and beside the floor of reading, read(2)
# in 1 MiB pieces and an SSE2 count of the tokens (token_count.cpp) on the
# same processors, from a file and from a pipe, each with all processors,
# two and one; min_angle on files of inf, lone signs and mixed specials;
# cosine_series's largest count beside a small one for x near 1; then
# matrix_frame with a copying frame, on all processors, two and one,
# beside an fscanf/printf driver (fscanf_matrix_frame.cpp) on a 1000 x
# 1000 in2.  Answers must agree;
# hyperfine times everything in one run, GNU time takes the peak memory.
# The reader's runs are timed once for each implementation that this
# processor runs (SSE2, AVX2; EXACTSCAN_IMPLEMENTATION forces each), a
# column each.  It runs on the processors it is given (taskset -c 4-7
# bench/compare.sh): "all" is that set, "two" its first two, "one" its
# first.
# Builds in build-bench, a build directory of its own, and writes
# min_angle.md and min_angle.png to build-bench/results; with --save, to
# results/ beside this script instead, where the measured results are kept.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
source "$root/tools/packages.sh"
need_packages "${BUILD_PACKAGES[@]}" hyperfine gnuplot-nox time gawk

build=$root/build-bench
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target min_angle cosine_series scanf_min_angle token_count \
    matrix_frame_copying fscanf_matrix_frame >/dev/null
bin=$build/bench
ours=$build/min_angle/min_angle
inputs=$build/bench/inputs
results=$build/results
case "${1:-}" in
    --save) results=$here/results ;;
    "") ;;
    *) echo "usage: $0 [--save]" >&2; exit 2 ;;
esac
mkdir -p "$inputs" "$results"

# The processors this script may use, in order; "two" and "one" are the
# first of them, never processors outside the set.
cpus=()
for range in $(taskset -pc $$ | sed 's/.*: //' | tr ',' ' '); do
    if [[ $range == *-* ]]; then
        for ((c = ${range%-*}; c <= ${range#*-}; ++c)); do cpus+=("$c"); done
    else
        cpus+=("$range")
    fi
done
one=${cpus[0]}
two=${cpus[0]},${cpus[1]:-${cpus[0]}}
# The implementations this processor runs, as the kernel reports its
# features: the baseline, and AVX2 with the bit instructions it needs.
implementations=(sse2)
flags=$(grep -m1 '^flags' /proc/cpuinfo)
if [[ " $flags " == *" avx2 "* && " $flags " == *" bmi1 "* && " $flags " == *" bmi2 "* &&
      " $flags " == *" popcnt "* && " $flags " == *" abm "* ]]; then
    implementations+=(avx2)
fi
widest=${implementations[-1]}
# AVX-512 has no implementation: no processor here to run or measure one on.

# An n x n matrix in one shape, a line a row, and with a fourth argument
# "vector" an n-vector after it.
generate() {
    gawk -v n="$1" -v shape="$2" -v seed="$3" -v vector="${4:-}" 'BEGIN {
        srand(seed); printf "%d %d\n", n, n
        for (k = 0; k < n * n + (vector == "vector" ? n : 0); ++k) {
            if (shape == "int") s = sprintf("%d", int(rand() * 2001) - 1000)
            else s = sprintf(shape, 2000 * rand() - 1000)
            printf (k % n == n - 1) ? "%s\n" : "%s ", s
        }
    }'
}

# The mean of one command's runs in a hyperfine CSV file.
mean() { gawk -F, -v name="$2" '$1 == name { print $2 }' "$1"; }

table=$results/min_angle.md
data=$inputs/min_angle.dat
inputs_table=$inputs/by_input.md
{
    printf '| shape | input, processors | floor, same processors (s) |'
    for impl in "${implementations[@]}"; do printf ' min_angle, %s (s, / floor) |' "${impl^^}"; done
    printf ' %s / scanf per element |\n|---|---|---|' "${widest^^}"
    for impl in "${implementations[@]}"; do printf -- '---|'; done
    printf -- '---|\n'
} > "$inputs_table"

# The rows of one shape by input and processors: the file and a pipe from
# cat, each with all processors, with two and with one, against the floor
# of reading the same file or pipe on the same processors: the time of
# each implementation and its ratio to the floor.
by_input() {
    gawk -F, -v shape="$1" -v implementations="${implementations[*]}" -v two="$two" -v one="$one" 'NR > 1 { t[$1] = $2 } END {
        name = shape == "int" ? "short integers" : "`" shape "`"
        count = split(implementations, impl, " ")
        split("all two one pipe pipe_two pipe_one", run, " ")
        split("floor floor_two floor_one pipe_floor pipe_floor_two pipe_floor_one", floor, " ")
        split("file, all;file, `taskset -c " two "`;file, `taskset -c " one "`;`cat f \\|`, all;`cat f \\|`, `taskset -c " two "`;`cat f \\|`, `taskset -c " one "`", what, ";")
        for (k = 1; k <= 6; ++k) {
            printf "| %s | %s | %.3f |", name, what[k], t[floor[k]]
            for (i = 1; i <= count; ++i)
                printf " %.3f (%.2f x) |", t[impl[i] "_" run[k]], t[impl[i] "_" run[k]] / t[floor[k]]
            printf " %.3f |\n", t[impl[count] "_" run[k]] / t["scanf"]
        }
        printf "| %s | file: two threads over one | |", name
        for (i = 1; i <= count; ++i)
            printf " %.2f x |", t[impl[i] "_one"] / t[impl[i] "_two"]
        printf " |\n"
    }' "$2" >> "$inputs_table"
}
{
    echo "| shape | input | elements | scanf per element (s) | min_angle, ${widest^^} (s) | read + token count (s) |" \
         "min_angle / scanf | min_angle / floor | peak memory | matrix in memory |"
    echo "|---|---|---|---|---|---|---|---|---|---|"
} > "$table"
: > "$data"
for run in "%.6g 2100 6g" "int 3000 int" "%.9g 1800 9g"; do
    read -r shape n name <<< "$run"
    file=$inputs/matrix_$name.txt
    [ -s "$file" ] || generate "$n" "$shape" 1 vector > "$file"
    mb=$(gawk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", b / 1e6 }')
    a=$("$ours" < "$file")
    b=$("$bin/scanf_min_angle" < "$file")
    if [ "$a" != "$b" ]; then
        echo "different answers on $file: min_angle $a, scanf peer $b" >&2
        exit 1
    fi
    times=$inputs/times_$name.csv
    runs=()
    for impl in "${implementations[@]}"; do
        with="EXACTSCAN_IMPLEMENTATION=$impl"
        runs+=(-n "${impl}_all" "$with '$ours' < '$file'" -n "${impl}_two" "$with taskset -c $two '$ours' < '$file'"
               -n "${impl}_one" "$with taskset -c $one '$ours' < '$file'" -n "${impl}_pipe" "cat '$file' | $with '$ours'"
               -n "${impl}_pipe_two" "cat '$file' | $with taskset -c $two '$ours'"
               -n "${impl}_pipe_one" "cat '$file' | $with taskset -c $one '$ours'")
    done
    hyperfine --style basic --warmup 2 --runs 10 --export-csv "$times" \
        -n scanf "'$bin/scanf_min_angle' < '$file'" -n floor "'$bin/token_count' < '$file'" \
        -n floor_two "taskset -c $two '$bin/token_count' < '$file'" -n floor_one "taskset -c $one '$bin/token_count' < '$file'" \
        -n pipe_floor "cat '$file' | '$bin/token_count'" \
        -n pipe_floor_two "cat '$file' | taskset -c $two '$bin/token_count'" \
        -n pipe_floor_one "cat '$file' | taskset -c $one '$bin/token_count'" "${runs[@]}" >&2
    by_input "$shape" "$times"
    peak_kb=$(/usr/bin/time -f %M "$ours" < "$file" 2>&1 >/dev/null)
    # n rows of n floats with the allocator's header each, the row table, x.
    matrix_kb=$(( (n * (4 * n + 16) + 8 * n + 4 * n) / 1024 ))
    gawk -v shape="$shape" -v mb="$mb" -v e=$((n * n + n)) -v p="$(mean "$times" scanf)" \
         -v o="$(mean "$times" "${widest}_all")" -v f="$(mean "$times" floor)" -v peak="$peak_kb" -v mat="$matrix_kb" 'BEGIN {
        printf "| %s | %s MB | %d | %.3f | %.3f | %.3f | %.3f | %.2f | %.1f MiB | %.1f MiB |\n", \
            shape == "int" ? "short integers" : "`" shape "`", mb, e, p, o, f, o / p, o / f, peak / 1024, mat / 1024
    }' >> "$table"
    echo "\"$([ "$shape" = int ] && echo integers || echo "$shape")\" $(mean "$times" scanf) $(mean "$times" "${widest}_all") $(mean "$times" floor)" >> "$data"
done

{ echo; cat "$inputs_table"; } >> "$table"

# Tokens that are not plain decimals: missing values written as nan and
# unbounded ones as inf, hex floats, lone signs, on a file and on a pipe.
special_table=$inputs/special.md
{
    echo
    echo "| tokens | elements | scanf per element (s) | min_angle, file (s) | / scanf | min_angle, \`cat f \\|\` (s) | / scanf |"
    echo "|---|---|---|---|---|---|---|"
} > "$special_table"
for run in "inf 2559 4096" "- 639 4096" "mixed 5032 1000"; do
    read -r token n m <<< "$run"
    file=$inputs/special_$([ "$token" = - ] && echo sign || echo "$token").txt
    if [ ! -s "$file" ]; then
        # n rows of m and the vector: (n + 1) m tokens.
        gawk -v n="$n" -v m="$m" -v token="$token" 'BEGIN {
            printf "%d %d\n", n, m
            split("1.5 -0x1p-3 nan 2e inf .", mixed, " ")
            for (k = 0; k < (n + 1) * m; ++k)
                printf "%s%s", token == "mixed" ? mixed[k % 6 + 1] : token, k % m == m - 1 ? "\n" : " "
        }' > "$file"
    fi
    a=$("$ours" < "$file")
    b=$("$bin/scanf_min_angle" < "$file")
    if [ "$a" != "$b" ]; then
        echo "different answers on $file: min_angle $a, scanf peer $b" >&2
        exit 1
    fi
    times=$inputs/times_special.csv
    hyperfine --style basic --warmup 1 --runs 5 --export-csv "$times" \
        -n scanf "'$bin/scanf_min_angle' < '$file'" -n file "'$ours' < '$file'" -n pipe "cat '$file' | '$ours'" >&2
    gawk -F, -v token="$token" -v e=$(((n + 1) * m)) 'NR > 1 { t[$1] = $2 } END {
        name = token == "mixed" ? "`1.5 -0x1p-3 nan 2e inf .` repeated" : token == "-" ? "lone `-`" : "`" token "`"
        printf "| %s | %d | %.3f | %.3f | %.3f | %.3f | %.3f |\n", name, e, t["scanf"], t["file"], t["file"] / t["scanf"],
            t["pipe"], t["pipe"] / t["scanf"]
    }' "$times" >> "$special_table"
done
cat "$special_table" >> "$table"

# cosine_series with the largest count beside a small one, for x at a
# number of ulps from 1 (cos is even, so -x is the same): where the powers
# creep for long, the largest count costs most.
cosine_table=$inputs/cosine.md
{
    echo
    echo "| cosine_series x | n = 100 (ms) | n = 2147483647 (ms) | ratio |"
    echo "|---|---|---|---|"
} > "$cosine_table"
for ulps in 0 1 -1 2 -2 4 -4 8 -8 16 -16 32 -32 46 64 -64 128 -128 256 -256 512 -512 4096 -4096 65536 -65536; do
    x=$(gawk -v u="$ulps" 'BEGIN { printf "%.9g", 1 + u * (u > 0 ? 2 ^ -23 : 2 ^ -24) }')
    printf '%s 100\n' "$x" > "$inputs/cos_small"
    printf '%s 2147483647\n' "$x" > "$inputs/cos_large"
    times=$inputs/times_cosine.csv
    hyperfine --style basic --warmup 5 --runs 40 --export-csv "$times" \
        -n small "'$build/cosine_series/cosine_series' < '$inputs/cos_small'" \
        -n large "'$build/cosine_series/cosine_series' < '$inputs/cos_large'" >/dev/null 2>&1
    gawk -F, -v x="$x" -v u="$ulps" 'NR > 1 { t[$1] = $2 } END {
        printf "| %s (%+d ulps) | %.2f | %.2f | %.2f |\n", x, u, 1000 * t["small"], 1000 * t["large"], t["large"] / t["small"]
    }' "$times" >> "$cosine_table"
done
cat "$cosine_table" >> "$table"

# matrix_frame prints as much as it reads.
frame_dir=$inputs/matrix_frame
mkdir -p "$frame_dir"
[ -s "$frame_dir/in2" ] || generate 1000 "%.6g" 2 > "$frame_dir/in2"
if ! cmp -s <(cd "$frame_dir" && "$bin/matrix_frame_copying") <(cd "$frame_dir" && "$bin/fscanf_matrix_frame"); then
    echo "matrix_frame and its fscanf/printf peer print different matrices" >&2
    exit 1
fi
frame_times=$inputs/times_matrix_frame.csv
frame_runs=()
for impl in "${implementations[@]}"; do
    with="EXACTSCAN_IMPLEMENTATION=$impl"
    frame_runs+=(-n "${impl}_all" "$with '$bin/matrix_frame_copying' > /dev/null"
                 -n "${impl}_two" "$with taskset -c $two '$bin/matrix_frame_copying' > /dev/null"
                 -n "${impl}_one" "$with taskset -c $one '$bin/matrix_frame_copying' > /dev/null")
done
(cd "$frame_dir" && hyperfine --style basic --warmup 2 --runs 10 --export-csv "$frame_times" \
    -n peer "'$bin/fscanf_matrix_frame' > /dev/null" "${frame_runs[@]}" >&2)
{
    echo
    printf '| matrix_frame, copying frame, 1000 x 1000 `%%.6g` in2 (%s MB in, about as much out) | fscanf/printf driver (s) |' \
        "$(gawk -v b="$(stat -c %s "$frame_dir/in2")" 'BEGIN { printf "%.1f", b / 1e6 }')"
    for impl in "${implementations[@]}"; do printf ' matrix_frame, %s (s, / driver) |' "${impl^^}"; done
    printf '\n|---|---|'
    for impl in "${implementations[@]}"; do printf -- '---|'; done
    printf '\n'
    gawk -F, -v implementations="${implementations[*]}" -v two="$two" -v one="$one" 'NR > 1 { t[$1] = $2 } END {
        count = split(implementations, impl, " ")
        split("all two one", run, " ")
        split("all processors;`taskset -c " two "`;`taskset -c " one "`", what, ";")
        for (k = 1; k <= 3; ++k) {
            printf "| %s | %.3f |", what[k], t["peer"]
            for (i = 1; i <= count; ++i)
                printf " %.3f (%.3f) |", t[impl[i] "_" run[k]], t[impl[i] "_" run[k]] / t["peer"]
            printf "\n"
        }
    }' "$frame_times"
} >> "$table"

gnuplot <<PLOT
set terminal pngcairo size 800,500 noenhanced
set output "$results/min_angle.png"
set title "min_angle end to end on 40 MB: beside one scanf call per element and the floor of reading"
set ylabel "seconds (mean of 10 runs)"
set style data histogram
set style histogram clustered gap 1
set style fill solid border -1
set key outside bottom center horizontal
set grid ytics
plot "$data" using 2:xtic(1) title "scanf per element", "" using 3 title "min_angle", \
     "" using 4 title "read + SSE2 token count"
PLOT

{
    echo
    echo "Measured by bench/compare.sh on $(date -u +%Y-%m-%d), $(nproc) of the machine's processors ($(taskset -pc $$ | sed 's/.*: //')), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); implementations: ${implementations[*]}."
    echo "Ratios are of means in the same run; the floor reads the same file or pipe with read(2) in 1 MiB pieces"
    echo "on the same processors and counts its tokens with SSE2, and converts nothing."
} >> "$table"
cat "$table"
