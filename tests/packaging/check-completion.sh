#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the shell completion of dialgleaner-cli against the program itself: the options offered are those its
# --help lists, and the formats offered after --format are those it accepts.
# Usage: check-completion.sh CLI BASH-SCRIPT ZSH-SCRIPT FISH-SCRIPT
set -euo pipefail
cli=$1 bash_script=$2 zsh_script=$3 fish_script=$4
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
same() { # what expected got
    [[ "$2" == "$3" ]] || fail "$1: expected [$2], got [$3]"
}

help_options=$("$cli" --help | grep -oE '^ +(-[a-zA-Z0-9], )?--[a-z0-9-]+' | grep -oE -- '--[a-z0-9-]+' | sort -u)
# The formats the program names when it refuses one: "... use lines, csv, text or counts."
refusal=$("$cli" --format no-such-format x 2>&1 >/dev/null || true)
formats=$(sed -n 's/.*Unknown format.*: use \(.*\)\.$/\1/p' <<<"$refusal" |
    sed 's/,/ /g; s/ or / /' | tr -s ' ' '\n' | sort)
[[ -n "$formats" && -n "$help_options" ]] || fail "the program named no formats or no options"
for format in $formats; do
    "$cli" --format "$format" /nonexistent/file >/dev/null 2>&1 && status=0 || status=$?
    [[ $status -ne 2 ]] || fail "the program refuses the format $format it names"
done

# bash: what the completion function gives for the words typed so far, as the shell calls it on Tab.
bash_complete() {
    bash --norc --noprofile -c '
        source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=()
        COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        _dialgleaner_cli dialgleaner-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"
        complete -p dialgleaner-cli' _ "$bash_script" dialgleaner-cli "$@"
}
# One candidate, and the registration adds no "nospace": bash puts "--format " on the line.
same "bash --for<Tab>" "--format" "$(bash_complete --for | head -n -1)"
bash_complete --for | tail -n 1 | grep -q -- '-o nospace' && fail "bash completion adds no space after an option"
same "bash --format <Tab>" "$formats" "$(bash_complete --format '' | head -n -1 | sort)"
same "bash --format c<Tab>" "$(grep '^c' <<<"$formats")" "$(bash_complete --format c | head -n -1 | sort)"
same "bash --<Tab>" "$help_options" "$(bash_complete -- | head -n -1 | sort)"
same "bash: a document after the options is left to file-name completion" "" \
    "$(bash_complete -l 10 Docu | head -n -1)"

# fish answers for itself what a command line completes to.
fish_complete() {
    fish --no-config -c "source $(printf %q "$fish_script"); complete -C $(printf %q "$1")" | cut -f1
}
same "fish --for<Tab>" "--format" "$(fish_complete 'dialgleaner-cli --for')"
same "fish --format <Tab>" "$formats" "$(fish_complete 'dialgleaner-cli --format ' | sort)"
same "fish --<Tab>" "$help_options" "$(fish_complete 'dialgleaner-cli --' | sort)"

# zsh's completion system runs only in an interactive shell at a prompt: the script is checked for its syntax and
# for naming the same options and formats.
zsh -n "$zsh_script" || fail "zsh script does not parse"
same "zsh options" "$help_options" "$(grep -oE -- '--[a-z0-9-]+' "$zsh_script" | sort -u)"
zsh_formats=$(sed -n "s/^.*'--format=.*:format:(\(.*\))'.*$/\1/p" "$zsh_script" | tr ' ' '\n' | sort)
same "zsh formats" "$formats" "$zsh_formats"

exit $failed
