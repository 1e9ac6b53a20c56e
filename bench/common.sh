# SPDX-License-Identifier: GPL-3.0-or-later
# What bench/run.sh and bench/containers.sh share: the made-up documents and the timing (sourced; $out, $makepdf and
# $repeat are the caller's).

# Writes the text of a document: pages of lines full of phone-like numbers, different for every seed.
write_lines() { # seed pages file
    awk -v seed="$1" -v pages="$2" 'BEGIN {
        srand(seed)
        for (p = 0; p < pages; p++) {
            if (p > 0) printf "\f"
            for (l = 0; l < 48; l++) {
                printf "Office %03d.%03d.%04d   mobile (%03d) %03d-%04d   desk %03d-%04d   ref %d\n",
                    200 + int(rand() * 799), int(rand() * 1000), int(rand() * 10000),
                    200 + int(rand() * 799), int(rand() * 1000), int(rand() * 10000),
                    int(rand() * 1000), int(rand() * 10000), int(rand() * 100000)
            }
        }
    }' > "$3"
}

make_corpus() { # folder count pages
    local folder=$1 count=$2 pages=$3
    [[ -f "$folder/.complete" ]] && return
    rm -rf "$folder"
    mkdir -p "$folder"
    local lines
    lines=$(mktemp)
    for ((i = 0; i < count; i++)); do
        write_lines $((pages * 100000 + i)) "$pages" "$lines"
        "$makepdf" text "$(printf '%s/doc%04d.pdf' "$folder" "$i")" "$lines"
    done
    rm -f "$lines"
    touch "$folder/.complete"
}

# 1,000 files: the small corpus five times over, in five folders.
make_thousand() {
    make_corpus "$out/small" 200 5
    [[ -f "$out/thousand/.complete" ]] && return
    rm -rf "$out/thousand"
    for part in 1 2 3 4 5; do
        mkdir -p "$out/thousand/part$part"
        ln "$out"/small/*.pdf "$out/thousand/part$part/" 2>/dev/null || cp "$out"/small/*.pdf "$out/thousand/part$part/"
    done
    touch "$out/thousand/.complete"
}

# Prints "wall cpu" in seconds for the best (by wall time) of $repeat runs of a command whose output is thrown away;
# cpu is user plus system time of the command and its children, which other work on the machine skews less.
best_time() {
    local best="" line wall cpu times
    times=$(mktemp)
    for ((r = 0; r < repeat; r++)); do
        /usr/bin/time -o "$times" -f '%e %U %S' "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
        read -r wall user system < <(tail -n 1 "$times")
        cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
        if [[ -z "$best" ]] || awk -v a="$wall" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
            best="$wall $cpu"
        fi
    done
    rm -f "$times"
    echo "$best"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
