#!/usr/bin/env bash
# Builds every program and runs each on the examples beside this script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/packages.sh"
need_packages "${BUILD_PACKAGES[@]}"

cmake -S "$root" -B "$root/build" -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF
cmake --build "$root/build" -j "$(nproc)"

examples=$root/examples
bin=$root/build

show() { echo; echo "\$ $*"; }

show "min_angle < examples/min_angle.txt"
"$bin/min_angle/min_angle" < "$examples/min_angle.txt"

show "cosine_series < examples/cosine_series.txt"
"$bin/cosine_series/cosine_series" < "$examples/cosine_series.txt"

show "qemu-arm -L /usr/arm-linux-gnueabihf common_char < examples/common_char.txt"
qemu-arm -L /usr/arm-linux-gnueabihf "$bin/arm/common_char/common_char" < "$examples/common_char.txt"

# matrix_frame is an object: link it, as a user would, with a frame in C.
gcc "$bin/matrix_frame/matrix_frame.o" "$examples/matrix_frame/frame_border.c" -o "$bin/matrix_frame_border"
show "cd examples/matrix_frame && gcc matrix_frame.o frame_border.c -o matrix_frame_border && ./matrix_frame_border"
(cd "$examples/matrix_frame" && "$bin/matrix_frame_border")
