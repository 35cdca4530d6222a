#!/usr/bin/env bash
# Builds everything with the tests and benchmarks and runs the whole suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/packages.sh"
need_packages "${BUILD_PACKAGES[@]}" libgtest-dev googletest libbenchmark-dev gdb

cmake -S "$root" -B "$root/build" -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=ON
cmake --build "$root/build" -j "$(nproc)"
ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j "$(nproc)"
