# Sourced by the tests that work on a fresh copy of the source tree.
# copy_tree SOURCE DEST [BUILD_DIR...]: the files git tracks (and new ones
# it does not ignore) as they stand, as `git archive` would give them;
# outside a git checkout, every file but what builds leave in the tree,
# which may change while it is copied: any directory that holds a
# CMakeCache.txt or is named build*, debhelper's obj-* and what it writes
# under debian/ (tmp, .debhelper, a folder per binary package, files,
# substvars, stamps), and each BUILD_DIR given (the running build's own).
copy_tree() {
    local src=$1 dest=$2
    shift 2
    mkdir -p "$dest"
    if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
        (cd "$src" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) | tar -xf - -C "$dest"
        return
    fi
    local skip=() dir
    src=$(cd "$src" && pwd -P)
    for dir in "$@"; do
        [ -d "$dir" ] || continue
        dir=$(cd "$dir" && pwd -P)
        case $dir/ in "$src"/*) skip+=("--exclude=.${dir#"$src"}") ;; esac
    done
    while IFS= read -r -d '' dir; do
        skip+=("--exclude=${dir%/CMakeCache.txt}")
    done < <(cd "$src" && find . -name CMakeCache.txt -print0)
    if [ -f "$src/debian/control" ]; then
        while read -r _ package; do
            skip+=("--exclude=./debian/$package")
        done < <(grep '^Package:' "$src/debian/control")
    fi
    (cd "$src" && tar --exclude='./build*' --exclude='./obj-*' --exclude=./debian/tmp --exclude=./debian/.debhelper \
        --exclude=./debian/files --exclude='./debian/*.substvars' --exclude='./debian/*debhelper*' \
        --exclude=./debian/debhelper-build-stamp "${skip[@]}" -cf - .) | tar -xf - -C "$dest"
}
