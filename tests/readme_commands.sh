#!/usr/bin/env bash
# Runs the README's command blocks, in their order, on a fresh copy of the
# tree, as a new user types them from its root directory: a ```sh block
# line by line, each of which must succeed; a block of "$ command" lines
# and what they print, which must print just that ("$ cat FILE" of a file
# not yet there writes it, "$ cd DIR" moves the rest of the block there);
# the files the commands compile are the examples in examples/linking/;
# a ```cmake block as the body of a project that builds my_program.c
# against the tree installed under a prefix of its own.  The quick start's
# ./tests/run.sh is this suite itself and is not run again, nor are the
# packaging lines, which package.debian_source runs.  Nothing is
# installed on this machine: `apt install ./PACKAGE.deb` unpacks the
# package into a root of the test's own instead, once every package it
# depends on is found installed here or unpacked there before it, and the
# commands after it find what it holds there, as they would under /usr.
# usage: readme_commands.sh SOURCE_DIR [BUILD_DIR]: BUILD_DIR, the running
# build, is left out of the copy where it lies in the tree.
set -euo pipefail
source "$(dirname "$0")/support/check_example.sh"
source "$(dirname "$0")/support/copy_tree.sh"
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root installed=0 unpacked=""
fail() { echo "$*" >&2; exit 1; }

tree=$work/tree
copy_tree "$src" "$tree" "${2:-}"

# One record a line: "block LANGUAGE", "line TEXT", "end".
awk '/^```/ { if (inside) { inside = 0; print "end\t" } else { inside = 1; print "block\t" substr($0, 4) }; next }
     inside { print "line\t" $0 }' "$tree/README.md" > "$work/blocks"

ran=0
run_line() { # a command of a ```sh block
    local line=$1
    case $line in
        ./tests/run.sh*) return 0 ;;
        # The suite's package.debian_source builds the source package as
        # these lines do; here it would build itself again, and
        # build-dep would install.
        apt-get\ build-dep*|dpkg-buildpackage*) return 0 ;;
        apt\ install*)
            local deb depends
            deb=$(echo "$line" | awk '{ print $3 }')
            depends=$(cd "$tree" && dpkg-deb -f "$deb" Depends)
            for dependency in $(echo "$depends" | sed 's/([^)]*)//g; s/,/ /g'); do
                [[ " $unpacked " == *" $dependency "* ]] ||
                    dpkg-query -W -f='${Status}' "$dependency" 2>/dev/null | grep -q 'install ok installed' ||
                    fail "README: $line: $deb depends on $dependency, which this machine lacks"
            done
            (cd "$tree" && dpkg -x "$deb" "$root") || fail "README: $line: $deb does not unpack"
            unpacked+=" $(cd "$tree" && dpkg-deb -f "$deb" Package)"
            installed=$((installed + 1)) ran=$((ran + 1))
            return 0 ;;
        *pkg-config*)
            # The pkg-config file names /usr, which the unpacked root stands for.
            [ "$installed" -gt 0 ] || fail "README: $line comes before any package is installed"
            line="export PKG_CONFIG_PATH=$root/usr/lib/x86_64-linux-gnu/pkgconfig PKG_CONFIG_SYSROOT_DIR=$root; $line" ;;
    esac
    (cd "$tree" && bash -c "$line" </dev/null >"$work/out" 2>&1) || { cat "$work/out" >&2; fail "README: $line"; }
    ran=$((ran + 1))
}
dir=$tree command="" expected=""
finish_prompt() { # a "$ command" and what it prints
    [ -n "$command" ] || return 0
    if [[ "$command" =~ ^cat\ ([^ /]+)$ ]] && [ ! -e "$dir/${BASH_REMATCH[1]}" ]; then
        printf '%s' "$expected" > "$dir/${BASH_REMATCH[1]}"
    elif [[ "$command" =~ ^cd\ (.+)$ ]]; then
        dir=$dir/${BASH_REMATCH[1]}
    else
        check_example "$dir" "$command" "$expected" README
        ran=$((ran + 1))
    fi
    command="" expected=""
}
cmake_block() { # the body of a project that builds my_program.c
    local project=$work/cmake_project
    cmake --install "$tree/build" --prefix "$work/prefix" >/dev/null
    mkdir -p "$project"
    cp "$tree/examples/linking/my_program.c" "$project/"
    { echo "cmake_minimum_required(VERSION 3.25)"; echo "project(readme LANGUAGES C CXX)"
      echo "add_executable(my_program my_program.c)"; cat "$work/cmake_body"; } > "$project/CMakeLists.txt"
    cmake -S "$project" -B "$project/build" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
    cmake --build "$project/build" >/dev/null
    [ "$("$project/build/my_program")" = -0.976 ] || fail "README: the cmake block's program printed $("$project/build/my_program")"
    ran=$((ran + 1))
}
language=""
while IFS=$'\t' read -r kind text; do
    case $kind in
        block) language=$text dir=$tree; : > "$work/cmake_body" ;;
        line)
            case $language in
                sh) run_line "$text" ;;
                cmake) echo "$text" >> "$work/cmake_body" ;;
                "")
                    if [ "${text:0:2}" = '$ ' ]; then
                        finish_prompt; command=${text:2}
                    else
                        expected+="$text"$'\n'
                    fi ;;
            esac ;;
        end)
            [ "$language" = "" ] && finish_prompt
            [ "$language" = cmake ] && cmake_block
            language="" ;;
    esac
done < "$work/blocks"

[ "$installed" -gt 0 ] || fail "README: no package was installed"
echo "$ran README commands did what the README says"
