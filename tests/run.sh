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
#
# Each stage says when it starts, then shows what failed, with its output, the tests it skipped with
# the reason, and one line of counts; the whole of its build and test output
# is in the build directory (build.log, ctest.log).  The last line counts
# every stage.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/packages.sh"
need_packages "${BUILD_PACKAGES[@]}" libgtest-dev googletest libbenchmark-dev gdb valgrind clang libclang-rt-14-dev \
    mandoc lintian pkg-config file dpkg-dev debhelper

# build DIR CMAKE_ARGS... [-- BUILD_ARGS...]: configures and builds in DIR,
# its output in DIR/build.log, shown only when it fails.
build() {
    local dir=$1 configure=() more=()
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do configure+=("$1"); shift; done
    [ $# -gt 0 ] && shift && more=("$@")
    mkdir -p "$dir"
    if ! { cmake -S "$root" -B "$dir" "${configure[@]}" && cmake --build "$dir" -j "$(nproc)" "${more[@]}"; } \
        >"$dir/build.log" 2>&1; then
        tail -n 60 "$dir/build.log"
        echo "build failed in $dir (the whole output: $dir/build.log)"
        return 1
    fi
}

# begin NAME DIR WHAT: says that a stage starts, so that a long run shows
# it is working from its first minute.
stages_started=0
begin() {
    stages_started=$((stages_started + 1))
    echo "stage $stages_started of 5, $1: $3 ($(date +%H:%M:%S); its output in $2)"
}

total_passed=0 total_failed=0 total_skipped=0
# stage NAME DIR [CTEST_ARGS...]: runs the stage's tests in DIR.
stage() {
    local name=$1 dir=$2 status=0
    local -x LC_ALL=C # test names and output may hold any byte
    shift 2
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$(nproc)" "$@" >"$dir/ctest.log" 2>&1 || status=$?
    # A failing test's line and the output after it, up to the next result.
    awk '/^ *Start +[0-9]+: / { next }
         / Test +#[0-9]+: / { show = /\*\*\*/ && !/\*\*\*Skipped/ }
         /^[0-9]+% tests passed/ { show = 0 }
         show' "$dir/ctest.log"
    local passed failed skipped
    passed=$(grep -acE ' Test +#[0-9]+: .*Passed +[0-9.]+ sec' "$dir/ctest.log" || true)
    failed=$(grep -aE ' Test +#[0-9]+: .*\*\*\*' "$dir/ctest.log"  | grep -acv '\*\*\*Skipped' || true)
    skipped=$(grep -acE ' Test +#[0-9]+: .*(\*\*\*Skipped|Not Run)' "$dir/ctest.log" || true)
    # Each skipped test with its reason: a "skipped: ..." line of its own,
    # or the message GoogleTest gives after "Skipped".
    awk '/^[0-9]+\/[0-9]+ Test: / { name = $3; reason = ""; after = 0; next }
         after && reason == "" && NF { reason = $0 }
         /: Skipped$/ { after = 1 }
         /^skipped: / { reason = substr($0, 10) }
         /^Skip regular expression found/ { print "skipped: " name ": " (reason != "" ? reason : "(no reason given)") }' \
        "$dir/Testing/Temporary/LastTest.log"
    if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then
        tail -n 20 "$dir/ctest.log" # a failure of ctest itself, such as no tests
        failed=1
    fi
    echo "$name: $passed passed, $failed failed, $skipped skipped"
    total_passed=$((total_passed + passed)) total_failed=$((total_failed + failed))
    total_skipped=$((total_skipped + skipped))
    [ "$status" -eq 0 ]
}

begin shipped "$root/build" "the shipped build, with the tests and benchmarks"
build "$root/build" -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=ON
stage shipped "$root/build"

# Debian's exported hardening flags, its CPPFLAGS among the compile flags as
# debhelper passes them to CMake, and no build type of CMake's own.
begin debian "$root/build-debian" "built with the flags Debian builds its packages with"
(
    eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
    export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"
    build "$root/build-debian" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=OFF
)
stage debian "$root/build-debian"

begin sanitizers "$root/build-sanitize" "clang with AddressSanitizer and UndefinedBehaviorSanitizer, fuzzers included"
CC=clang CXX=clang++ build "$root/build-sanitize" -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=OFF \
    -DSANITIZE=ON -DFUZZ_SECONDS="${FUZZ_SECONDS:-30}"
stage sanitizers "$root/build-sanitize"

threaded='scan_test exactscan_test min_angle_test matrix_frame_test drivers_alike_test'
begin threads "$root/build-threads" "the threaded tests under ThreadSanitizer"
# shellcheck disable=SC2086 # the targets are words
CC=clang CXX=clang++ build "$root/build-threads" -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=OFF \
    -DSANITIZE=ON -DSANITIZERS=thread -- --target $threaded
stage threads "$root/build-threads" -R "^(${threaded// /|})\\."

reader_tests='scan_test exactscan_test min_angle_test matrix_frame_test drivers_test fixed3_test decimal_test number_grammar_test twins_test drivers_alike_test'
begin undefined "$root/build-undefined" "the reader's tests under GCC's UndefinedBehaviorSanitizer with the alignment check"
# shellcheck disable=SC2086 # the targets are words
CC=gcc CXX=g++ build "$root/build-undefined" -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=OFF \
    -DSANITIZE=ON -DSANITIZERS=undefined,alignment -- --target $reader_tests
stage undefined "$root/build-undefined" -R "^(${reader_tests// /|})\\."

echo "total: $total_passed passed, $total_failed failed, $total_skipped skipped"
