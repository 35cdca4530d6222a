#!/usr/bin/env bash
# Builds everything with the tests and benchmarks and runs the whole suite;
# then builds what runs on the host again with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs the suite there too, the
# fuzzers included (FUZZ_SECONDS each, 30 unless set).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/packages.sh"
need_packages "${BUILD_PACKAGES[@]}" libgtest-dev googletest libbenchmark-dev gdb valgrind clang libclang-rt-14-dev \
    mandoc

cmake -S "$root" -B "$root/build" -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=ON
cmake --build "$root/build" -j "$(nproc)"
ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j "$(nproc)"

CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-sanitize" -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=OFF \
    -DSANITIZE=ON -DFUZZ_SECONDS="${FUZZ_SECONDS:-30}"
cmake --build "$root/build-sanitize" -j "$(nproc)"
ctest --test-dir "$root/build-sanitize" --output-on-failure --no-tests=error -j "$(nproc)"
