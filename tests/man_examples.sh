#!/usr/bin/env bash
# Runs the EXAMPLES of a manual page and checks that they print what the
# page says.  In each example block a line "$ command" is run by bash in a
# scratch directory, and the lines up to the next "$ " are what it must
# print on standard output; "$ cat FILE" of a file not yet there shows a
# file the next commands use, and writes it.  /usr/ in a command stands for
# USR, where the package under test is unpacked.
# usage: man_examples.sh PAGE[.gz] USR
set -euo pipefail
source "$(dirname "$0")/support/check_example.sh"
page=$1 usr=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One record per example line, "command<TAB>..." or "output<TAB>...", with
# the page's escapes undone; "end" closes a block.
zcat -f "$page" | awk '
    /^\.SH / { examples = ($2 == "EXAMPLES") }
    examples && /^\.EX/ { inside = 1; next }
    examples && /^\.EE/ { inside = 0; print "end\t"; next }
    inside {
        line = $0
        gsub(/\\-/, "-", line); gsub(/\\\(aq/, "\047", line); gsub(/\\&/, "", line); gsub(/\\e/, "\\", line)
        if (substr(line, 1, 2) == "$ ") print "command\t" substr(line, 3)
        else print "output\t" line
    }' > "$work/examples"
[ -s "$work/examples" ] || { echo "$page: no examples" >&2; exit 1; }

mkdir "$work/run"
command="" expected="" checked=0
finish_command() {
    [ -n "$command" ] || return 0
    if [[ "$command" =~ ^cat\ ([^ /]+)$ ]] && [ ! -e "$work/run/${BASH_REMATCH[1]}" ]; then
        printf '%s' "$expected" > "$work/run/${BASH_REMATCH[1]}"
    else
        check_example "$work/run" "${command//\/usr\//$usr/}" "$expected" "$page"
        checked=$((checked + 1))
    fi
    command="" expected=""
}
while IFS=$'\t' read -r kind text; do
    case $kind in
        command) finish_command; command=$text ;;
        output) expected+="$text"$'\n' ;;
        end) finish_command ;;
    esac
done < "$work/examples"
echo "$page: $checked example commands print what the page says"
