# Sourced by the scripts that run the examples of the documents.
# check_example DIR COMMAND EXPECTED WHERE: runs COMMAND with bash in DIR
# and ends the script, saying what WHERE shows and what the command printed,
# unless it prints EXPECTED exactly on standard output.
check_example() {
    local dir=$1 command=$2 expected=$3 where=$4 actual err
    err=$(mktemp)
    actual=$(cd "$dir" && bash -c "$command" </dev/null 2>"$err"; printf x)
    actual=${actual%x}
    if [ "$actual" != "$expected" ]; then
        echo "$where: \$ $command" >&2
        echo "--- it says:" >&2; printf '%s' "$expected" >&2
        echo "--- it printed:" >&2; printf '%s' "$actual" >&2; cat "$err" >&2
        rm -f "$err"
        exit 1
    fi
    rm -f "$err"
}
