#!/usr/bin/env bash
# Builds everything with the tests and benchmarks and runs the whole suite;
# then builds everything again with the flags Debian builds its packages
# with and runs the suite there; then builds what runs on the host again
# with clang under AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# the suite there too, the fuzzers included (FUZZ_SECONDS each, 30 unless
# set); then the reader's and the programs' tests, whose large files and
# pipes run threads, under ThreadSanitizer; last, the same tests built by
# GCC under its UndefinedBehaviorSanitizer with the alignment check, which
# sees misaligned objects that clang's does not.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/packages.sh"
need_packages "${BUILD_PACKAGES[@]}" libgtest-dev googletest libbenchmark-dev gdb valgrind clang libclang-rt-14-dev \
    mandoc lintian pkg-config file dpkg-dev

cmake -S "$root" -B "$root/build" -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=ON
cmake --build "$root/build" -j "$(nproc)"
ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j "$(nproc)"

# Debian's exported hardening flags, its CPPFLAGS among the compile flags as
# debhelper passes them to CMake, and no build type of CMake's own.
(
    eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
    export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"
    cmake -S "$root" -B "$root/build-debian" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=OFF
    cmake --build "$root/build-debian" -j "$(nproc)"
    ctest --test-dir "$root/build-debian" --output-on-failure --no-tests=error -j "$(nproc)"
)

CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-sanitize" -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=OFF \
    -DSANITIZE=ON -DFUZZ_SECONDS="${FUZZ_SECONDS:-30}"
cmake --build "$root/build-sanitize" -j "$(nproc)"
ctest --test-dir "$root/build-sanitize" --output-on-failure --no-tests=error -j "$(nproc)"

CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-threads" -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=OFF \
    -DSANITIZE=ON -DSANITIZERS=thread
cmake --build "$root/build-threads" -j "$(nproc)" --target scan_test min_angle_test matrix_frame_test drivers_alike_test
ctest --test-dir "$root/build-threads" --output-on-failure --no-tests=error -j "$(nproc)" \
    -R '^(scan_test|min_angle_test|matrix_frame_test|drivers_alike_test)\.'

reader_tests='scan_test min_angle_test matrix_frame_test drivers_test fixed3_test decimal_test number_grammar_test twins_test drivers_alike_test'
CC=gcc CXX=g++ cmake -S "$root" -B "$root/build-undefined" -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=OFF \
    -DSANITIZE=ON -DSANITIZERS=undefined,alignment
# shellcheck disable=SC2086 # the targets are words
cmake --build "$root/build-undefined" -j "$(nproc)" --target $reader_tests
ctest --test-dir "$root/build-undefined" --output-on-failure --no-tests=error -j "$(nproc)" \
    -R "^(${reader_tests// /|})\\."
