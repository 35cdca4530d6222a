# Sourced by the tests that work on a fresh copy of the source tree.
# copy_tree SOURCE DEST: the files git tracks (and new ones it does not
# ignore) as they stand, as `git archive` would give them; outside a git
# checkout, every file but the build directories.
copy_tree() {
    local src=$1 dest=$2
    mkdir -p "$dest"
    if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
        (cd "$src" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) | tar -xf - -C "$dest"
    else
        (cd "$src" && tar --exclude='./build*' -cf - .) | tar -xf - -C "$dest"
    fi
}
