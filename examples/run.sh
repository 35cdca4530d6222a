#!/usr/bin/env bash
# Builds every program and runs each on the examples beside this script.
# Each command is shown as it runs, from the project's root directory, so
# that it can be typed there as shown.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/packages.sh"
need_packages "${BUILD_PACKAGES[@]}"

cmake -S "$root" -B "$root/build" -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF
cmake --build "$root/build" -j "$(nproc)"

cd "$root"
run() { echo; echo "\$ $1"; eval "$1"; }

run "build/min_angle/min_angle < examples/min_angle.txt"
run "build/cosine_series/cosine_series < examples/cosine_series.txt"
run "qemu-arm -L /usr/arm-linux-gnueabihf build/arm/common_char/common_char < examples/common_char.txt"
# matrix_frame is an object: link it, as a user would, with a frame in C,
# and run it where its in2 is.
run "gcc build/matrix_frame/matrix_frame.o examples/matrix_frame/frame_border.c -o build/matrix_frame_border"
run "cat examples/matrix_frame/in2"
run "(cd examples/matrix_frame && ../../build/matrix_frame_border)"
# libexactscan: a C program that reads a matrix from a file, a pipe and a
# buffer, linked with the library as built.
run "cc -Iexactscan/include examples/exactscan/read_matrix.c build/exactscan/libexactscan.a -o build/read_matrix"
run "printf '1 3 4 5 6' | build/read_matrix examples/exactscan/matrix"
