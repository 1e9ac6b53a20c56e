# SPDX-License-Identifier: GPL-3.0-or-later
# What the benchmarks share: the tools they need, the build, the made-up documents, the timing and the memory
# sampling (sourced; $build, $out, $makepdf and $repeat are the caller's).

# Stops with a message when one of the tools is missing.
require_tools() { # tool...
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh --bench" >&2; exit 1; }
    done
}

# Builds the targets in $build, a Release build with the test programs (the document makers), configured when
# missing; with BENCH_PREBUILT set, takes the programs there as they are.
build_targets() { # target...
    [[ -n "${BENCH_PREBUILT:-}" ]] && return
    echo "== building ($build)"
    if [[ ! -f "$build/CMakeCache.txt" ]]; then
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIALGLEANER_BUILD_TESTS=ON >/dev/null
    fi
    cmake --build "$build" -j2 --target "$@" >/dev/null
}

# Runs a command, its output thrown away, and prints in KB the highest resident memory (VmHWM, sampled while it
# runs) of its own process ("self") or of the largest of its child processes, the reader workers ("children").
peak_kb() { # self|children command...
    local whose=$1 pid peak=0 kb process
    shift
    "$@" >/dev/null 2>&1 &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        for process in $([[ "$whose" == self ]] && echo "$pid" || pgrep -P "$pid" || true); do
            kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$process/status" 2>/dev/null || true)
            [[ -n "$kb" && "$kb" -gt "$peak" ]] && peak=$kb
        done
        sleep 0.05
    done
    wait "$pid" || true
    echo "$peak"
}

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

# Seconds of the fastest of $repeat runs of a command.
best_of() {
    local best="" start end took
    for _ in $(seq "$repeat"); do
        start=$(date +%s.%N)
        "$@" >/dev/null
        end=$(date +%s.%N)
        took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
        if [[ -z "$best" ]] || awk -v t="$took" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$took; fi
    done
    echo "$best"
}

# Says how many of the known numbers of truth a run found, and how many others: both files one number a line,
# found sorted.
report_found() { # truth found
    local truth
    truth=$(mktemp)
    sort "$1" >"$truth"
    if cmp -s "$truth" "$2"; then
        echo "numbers: all $(wc -l <"$truth") known numbers found, and nothing else"
    else
        echo "numbers: $(comm -12 "$truth" "$2" | wc -l) of $(wc -l <"$truth") known numbers" \
            "found, $(comm -13 "$truth" "$2" | wc -l) other"
    fi
    rm -f "$truth"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
