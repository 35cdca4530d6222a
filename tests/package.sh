#!/usr/bin/env bash
# The Debian packages of one build, the programs and their development
# files (and, for amd64, libexactscan's two), as a user meets them: CPack
# makes them, twice the same bytes, lintian finds nothing to say about
# any, their control fields and files are what they should be, with
# Debian's modes, the library's symbols file names what it exports, they
# unpack into a scratch root, a program runs from there, the library's
# example builds against them, each manual page in them is lint-clean, its
# examples print what it says, and every path under /usr that a page
# names is there.  For armhf the programs run under qemu-arm, and `cc` is
# the cross compiler, as on an armhf machine.
# usage: package.sh BUILD_DIR amd64
#        package.sh BUILD_DIR armhf QEMU_ARM SYSROOT
set -euo pipefail
build=$1 arch=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

for run in out again; do
    (cd "$build" && cpack -G DEB -B "$work/$run" >/dev/null)
done
# CMake names the targets of the build type in a file of their own, as it
# wrote it for installing.
targets=$(find "$build/CMakeFiles/Export" -name 'sse_kernels-targets-*.cmake' 2>/dev/null | sed 's|.*/sse_kernels-||' || true)
case $arch in
    amd64) name=sse-float-tools triplet=x86_64-linux-gnu libraries="libexactscan1 libexactscan-dev"
           lib="./usr/lib/$triplet/libexactscan.so.1 ./usr/lib/$triplet/libexactscan.so.1.0.0"
           libdev="./usr/include/exactscan.h ./usr/lib/$triplet/libexactscan.a ./usr/lib/$triplet/libexactscan.so
                   ./usr/lib/$triplet/pkgconfig/exactscan.pc ./usr/lib/$triplet/cmake/exactscan/exactscan-config.cmake
                   ./usr/lib/$triplet/cmake/exactscan/exactscan-config-version.cmake
                   ./usr/lib/$triplet/cmake/exactscan/exactscan-targets.cmake
                   ./usr/lib/$triplet/cmake/exactscan/exactscan-$targets
                   ./usr/share/man/man3/exactscan_float.3.gz ./usr/share/man/man3/exactscan_open_fd.3.gz
                   ./usr/share/man/man3/exactscan_read_rows.3.gz"
           programs="./usr/bin/cosine_series ./usr/bin/min_angle
                     ./usr/share/man/man1/cosine_series.1.gz ./usr/share/man/man1/min_angle.1.gz"
           dev="./usr/lib/matrix_frame.o ./usr/include/matrix_frame.h ./usr/include/sse_kernels.h
                ./usr/lib/$triplet/libsse_kernels.a ./usr/lib/$triplet/pkgconfig/sse_kernels.pc
                ./usr/lib/$triplet/cmake/sse_kernels/sse_kernels-config.cmake
                ./usr/lib/$triplet/cmake/sse_kernels/sse_kernels-config-version.cmake
                ./usr/lib/$triplet/cmake/sse_kernels/sse_kernels-targets.cmake
                ./usr/lib/$triplet/cmake/sse_kernels/sse_kernels-$targets
                ./usr/share/man/man3/matrix_frame.3.gz ./usr/share/man/man3/sse_kernels.3.gz" ;;
    armhf) name=common-char libraries=
           programs="./usr/bin/common_char ./usr/share/man/man1/common_char.1.gz"
           dev="./usr/lib/common_char_driver.o ./usr/include/common_char_driver.h
                ./usr/share/man/man3/common_char_driver.3.gz" ;;
esac
debs=("$work"/out/*_"$arch".deb)
packages=("$name" "$name-dev" $libraries)
[ ${#debs[@]} -eq ${#packages[@]} ] || fail "not ${#packages[@]} $arch packages in $work/out: ${debs[*]}"

# Each package: the same bytes twice, nothing for lintian to say, its
# control fields and its files.  The programs depend on the C library from
# the version whose symbols they use, as dpkg-shlibdeps found it; the
# development files on the C library's own.
root=$work/root
for package in "${packages[@]}"; do
    deb=$work/out/${package}_1.0.0_$arch.deb
    [ -f "$deb" ] || fail "no $deb"
    cmp "$deb" "$work/again/$(basename "$deb")" || fail "two packages of one build differ"
    # Root runs lintian too, as CI does; it only reads the package.
    tags=$(lintian -EvIL +pedantic --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
    [ -z "$tags" ] || fail "lintian: $tags"
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = "$package" ] || fail "Package: $(field Package)"
    [ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
    [[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
    [ "$(field Description | wc -l)" -ge 2 ] || fail "Description has no long part"
    if [ "$package" = "$name" ]; then
        [ "$(field Section)" = utils ] || fail "Section: $(field Section)"
        [[ "$(field Depends)" =~ ^libc6(:armhf)?\ \(\>=\ 2\.[0-9]+\)$ ]] || fail "Depends: $(field Depends)"
        files=$programs
    elif [ "$package" = libexactscan1 ]; then
        [ "$(field Section)" = libs ] || fail "Section: $(field Section)"
        [[ "$(field Depends)" =~ ^libc6\ \(\>=\ 2\.[0-9]+\)$ ]] || fail "Depends: $(field Depends)"
        # Its symbols file names exactly what the library exports.
        exported=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./usr/lib/$triplet/libexactscan.so.1.0.0" > "$work/lib.so" &&
                   nm -D --defined-only "$work/lib.so" | awk '{ sub(/@@/, "@", $3); print $3 }' | sort)
        listed=$(dpkg-deb --info "$deb" symbols | awk 'NR > 1 && !/^\*/ { print $1 }' | sed 's/^EXACTSCAN_1@EXACTSCAN_1$/EXACTSCAN_1/' | sort)
        [ "$exported" = "$listed" ] || fail "the symbols file lists $listed, the library exports $exported"
        [ "$(dpkg-deb --info "$deb" shlibs)" = "libexactscan 1 libexactscan1 (>= 1.0.0)" ] ||
            fail "shlibs: $(dpkg-deb --info "$deb" shlibs)"
        [ "$(dpkg-deb --info "$deb" triggers)" = "activate-noawait ldconfig" ] || fail "no ldconfig trigger"
        files=$lib
    elif [ "$package" = libexactscan-dev ]; then
        [ "$(field Section)" = libdevel ] || fail "Section: $(field Section)"
        [ "$(field Depends)" = "libexactscan1 (= 1.0.0), libc6-dev" ] || fail "Depends: $(field Depends)"
        files=$libdev
    else
        [ "$(field Section)" = libdevel ] || fail "Section: $(field Section)"
        [ "$(field Depends)" = libc6-dev ] || fail "Depends: $(field Depends)"
        files=$dev
    fi
    files="$files ./usr/share/doc/$package/copyright ./usr/share/doc/$package/changelog.gz"
    expected=$(printf '%s\n' $files | sort)
    got=$(dpkg-deb --contents "$deb" | awk '$1 ~ /^l/ { print $(NF - 2); next } $1 !~ /^d/ { print $NF }' | sort)
    [ "$got" = "$expected" ] || fail "files of $package: $got"
    modes=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--|lrwxrwxrwx)$/ && !($1 == "-rwxr-xr-x" && $NF ~ /^\.\/usr\/bin\//) { print $1, $NF }')
    [ -z "$modes" ] || fail "modes that are not Debian's in $package: $modes"
    dpkg-deb --info "$deb" >/dev/null
    dpkg -x "$deb" "$root"
done

bin=$work/bin
mkdir "$bin"
case $arch in
    amd64)
        answer=$(echo 2 2 1 0 0 1 1 0 | "$root/usr/bin/min_angle")
        [ "$answer" = 1 ] || fail "min_angle from the package printed $answer"
        ln -s "$root"/usr/bin/* "$bin"/ ;;
    armhf)
        qemu=$3 sysroot=$4
        answer=$(echo abc cxy | "$qemu" -L "$sysroot" "$root/usr/bin/common_char")
        [ "$answer" = DA ] || fail "common_char from the package printed $answer"
        printf '#!/bin/sh\nexec "%s" -L "%s" "%s" "$@"\n' "$qemu" "$sysroot" "$root/usr/bin/common_char" > "$bin/common_char"
        cat > "$bin/cc" <<CC
#!/usr/bin/env bash
# cc as on an armhf machine: what it links runs under qemu-arm.
out=a.out previous=
for arg in "\$@"; do [ "\$previous" = -o ] && out=\$arg; previous=\$arg; done
arm-linux-gnueabihf-gcc "\$@" || exit
mv "\$out" "\$out.arm"
printf '#!/bin/sh\nexec "%s" -L "%s" "%s" "\$@"\n' "$qemu" "$sysroot" "\$PWD/\$out.arm" > "\$out"
chmod +x "\$out"
CC
        chmod +x "$bin"/* ;;
esac

# The examples include the headers and find the library as installed.
# The pkg-config file names /usr, which the unpacked root stands for.
export CPATH=$root/usr/include PKG_CONFIG_PATH=$root/usr/lib/x86_64-linux-gnu/pkgconfig PKG_CONFIG_SYSROOT_DIR=$root
export LD_LIBRARY_PATH=$root/usr/lib/x86_64-linux-gnu
# libexactscan's example, built outside the tree against the unpacked
# -dev package, with pkg-config and with find_package, reads its matrix
# from a file, a pipe and a buffer.
if [ -n "$libraries" ]; then
    consumer=$work/consumer
    mkdir "$consumer"
    cp "$here/../examples/exactscan/read_matrix.c" "$here/consumers/exactscan/CMakeLists.txt" "$consumer/"
    printf '3 1\n1 2\n3.25\n' > "$work/matrix"
    expected=$'file: 6.25\npipe: 15\nbuffer: 9.75'
    cc "$consumer/read_matrix.c" $(pkg-config --cflags --libs exactscan) -o "$work/read_matrix"
    got=$(printf '1 3 4 5 6' | "$work/read_matrix" "$work/matrix")
    [ "$got" = "$expected" ] || fail "the example built with pkg-config printed $got"
    cmake -S "$consumer" -B "$consumer/build" -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null
    cmake --build "$consumer/build" >/dev/null
    for program in read_matrix read_matrix_static; do
        got=$(printf '1 3 4 5 6' | "$consumer/build/$program" "$work/matrix")
        [ "$got" = "$expected" ] || fail "the example's $program built with find_package printed $got"
    done
fi

for page in "$root"/usr/share/man/man*/*.gz; do
    mandoc -T lint -W warning "$page" || fail "$page is not lint-clean"
    PATH="$bin:$PATH" "$here/man_examples.sh" "$page" "$root/usr"
done

# What the pages name under /usr is in the packages, and so is what the
# README says they install (common_char's in the armhf ones).
for path in $(zcat "$root"/usr/share/man/man*/*.gz | grep -o '/usr/[A-Za-z0-9_./-]*' | sed 's/[.]$//' | sort -u); do
    [ -e "$root$path" ] || fail "a manual page names $path, which the packages do not hold"
done
for path in $(grep -o '/usr/\(bin\|lib\|include\|share\)/[A-Za-z0-9_./-]*' "$here/../README.md" | sed 's/[.]$//' | sort -u); do
    case $path in *common_char*) [ "$arch" = armhf ] ;; *) [ "$arch" = amd64 ] ;; esac || continue
    [ -e "$root$path" ] || fail "the README names $path, which the packages do not hold"
done
