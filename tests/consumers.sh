#!/usr/bin/env bash
# What a user of the installed tree builds: the build installed into a
# scratch prefix, then a C program calling the SSE kernels built once with
# pkg-config and once as a CMake project with find_package, libexactscan's
# example built the same two ways, a C++ frame
# linked with matrix_frame.o through its header, and (when the ARM build
# is there) a C++ find_solution linked with common_char_driver.o.
# The installation is made under umask 077, and its pages name its paths.
# usage: consumers.sh BUILD_DIR [QEMU_ARM SYSROOT]
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }
prefix=$work/prefix
# Installed under a strict umask, the tree is still another user's to
# enter, run and link: every directory 0755, the prefix among them.
(umask 077 && cmake --install "$build" --prefix "$prefix" >/dev/null)
closed=$(find "$prefix" -type d ! -perm 0755 -printf '%m %p\n')
[ -z "$closed" ] || fail "directories installed under umask 077 that are not 0755: $closed"
# The pages name the files where this installation put them.
for page in "$prefix"/share/man/man*/*.gz; do
    ! zcat "$page" | grep -q '/usr/' || fail "$page names /usr/: $(zcat "$page" | grep '/usr/')"
done
named=$(zcat "$prefix"/share/man/man*/*.gz | grep -o "$prefix/[A-Za-z0-9_./-]*" | sed 's/[.]$//' | sort -u)
[ -n "$named" ] || fail "no page names a path of $prefix"
for path in $named; do
    [ -e "$path" ] || fail "a page names $path, which is not installed"
done
for page in matrix_frame.3 sse_kernels.3; do
    zcat "$prefix/share/man/man3/$page.gz" | grep -q "^\.I $prefix/" || fail "$page names no path of $prefix"
done
libdir=$(dirname "$(find "$prefix" -name libsse_kernels.a)")

export PKG_CONFIG_PATH=$libdir/pkgconfig
cflags=$(pkg-config --cflags sse_kernels | sed "s/ *$//")
[ "$cflags" = "-I$prefix/include" ] || fail "pkg-config --cflags printed $cflags"
cc "$here/consumers/kernels.c" $(pkg-config --cflags --libs sse_kernels) -o "$work/by_pkg_config"
[ "$("$work/by_pkg_config")" = "1 -0.976" ] || fail "the pkg-config build printed $("$work/by_pkg_config")"

cmake -S "$here/consumers/cmake" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
[ "$("$work/cmake/kernels")" = "1 -0.976" ] || fail "the find_package build printed $("$work/cmake/kernels")"
# In a project of both languages, the C program is still linked by the C compiler.
c_compiler=$(sed -n 's/^CMAKE_C_COMPILER:[A-Z]*=//p' "$work/cmake/CMakeCache.txt")
read -r linker _ < "$work/cmake/CMakeFiles/kernels.dir/link.txt"
[ "$linker" = "$c_compiler" ] || fail "the find_package build linked with $linker, not $c_compiler"

# libexactscan's example, copied out of the source tree, built against the
# installed library with pkg-config and with find_package, shared and
# static, reads its matrix from a file, a pipe and a buffer.
examples=$here/../examples/exactscan
mkdir "$work/exactscan"
cp "$examples/read_matrix.c" "$here/consumers/exactscan/CMakeLists.txt" "$work/exactscan/"
printf '3 1\n1 2\n3.25\n' > "$work/matrix"
expected=$'file: 6.25\npipe: 15\nbuffer: 9.75'
runs() { printf '1 3 4 5 6' | "$@" "$work/matrix"; }
cc -std=c99 -Wall -Wextra -Werror "$work/exactscan/read_matrix.c" $(pkg-config --cflags --libs exactscan) \
    -Wl,-rpath,"$libdir" -o "$work/read_matrix"
[ "$(runs "$work/read_matrix")" = "$expected" ] || fail "the pkg-config build printed $(runs "$work/read_matrix")"
needed=$(readelf -d "$work/read_matrix" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
[ "$needed" = "libc.so.6 libexactscan.so.1 " ] || fail "the pkg-config build needs $needed"
cmake -S "$work/exactscan" -B "$work/exactscan/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/exactscan/build" >/dev/null
for program in read_matrix read_matrix_static; do
    [ "$(runs "$work/exactscan/build/$program")" = "$expected" ] ||
        fail "the find_package build of $program printed $(runs "$work/exactscan/build/$program")"
done
read -r linker _ < "$work/exactscan/build/CMakeFiles/read_matrix_static.dir/link.txt"
[ "$linker" = "$c_compiler" ] || fail "the static find_package build linked with $linker, not $c_compiler"
needed=$(readelf -d "$work/exactscan/build/read_matrix_static" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ "$needed" = libc.so.6 ] || fail "the static build needs $needed"

c++ -I"$prefix/include" "$here/consumers/frame.cpp" "$prefix/lib/matrix_frame.o" -o "$work/doubling"
mkdir "$work/run"
echo '1 2 1.5 -4' > "$work/run/in2"
out=$(cd "$work/run" && "$work/doubling")
[ "$out" = "3.000 -8.000 " ] || fail "the C++ frame printed '$out'"

if [ $# -ge 3 ] && [ -f "$prefix/arm-linux-gnueabihf/lib/common_char_driver.o" ]; then
    arm-linux-gnueabihf-g++ -I"$prefix/arm-linux-gnueabihf/include" "$here/consumers/find_solution.cpp" \
        "$prefix/arm-linux-gnueabihf/lib/common_char_driver.o" -o "$work/first_bytes"
    [ "$(echo abc axe | "$2" -L "$3" "$work/first_bytes")" = DA ] || fail "the C++ find_solution did not answer DA"
fi
echo "the installed headers, library, pkg-config file and CMake package build their consumers"
