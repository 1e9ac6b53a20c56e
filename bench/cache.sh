#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures what the cache of texts saves: a second run of dialgleaner-cli over the same documents against the first,
# each first run over an empty cache, over 100 scanned pages (goal: at most 0.05x) and over the 200 small PDFs of
# bench/run.sh (goal: at most 0.5x). Checks that both runs print the same numbers.
# Not a test: the times depend on the machine and on what else runs on it.
#
#   bench/cache.sh [BUILD-DIR]    BUILD-DIR defaults to build-bench (a Release build, configured when missing)
#   BENCH_REPEAT=N                pairs of runs per corpus, the best of each counts (default 2)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-bench}"
repeat="${BENCH_REPEAT:-2}"
out=bench/out
scans=$out/cachescans
scanned_documents=25
pages_per_document=4

source bench/common.sh
require_tools /usr/bin/time
build_targets dialgleaner-cli dialgleaner-reader dialgleaner-ocr dlg_makepdf
cli="$(realpath "$build/bin/dialgleaner-cli")"
makepdf="$build/bin/dlg_makepdf"

echo "== corpora in $out (made once, kept)"
make_corpus "$out/small" 200 5
if [[ ! -f "$scans/.complete" ]]; then
    rm -rf "$scans"
    mkdir -p "$scans"
    for ((i = 0; i < scanned_documents; i++)); do
        # What a letter or an order form holds: a dozen lines a page, most with a number.
        awk -v seed=$((7000 + i)) -v pages="$pages_per_document" 'BEGIN {
            srand(seed)
            for (p = 0; p < pages; p++) {
                if (p > 0) printf "\f"
                for (l = 0; l < 12; l++)
                    printf "Office %03d.%03d.%04d   ref %d\n", 200 + int(rand() * 799), int(rand() * 1000),
                        int(rand() * 10000), int(rand() * 100000)
            }
        }' >"$scans/lines.txt"
        "$makepdf" scan "$(printf '%s/scan%02d.pdf' "$scans" "$i")" "$scans/lines.txt" --dpi 300 --seed $((i + 1)) 2>/dev/null
    done
    rm -f "$scans/lines.txt"
    touch "$scans/.complete"
fi

cache=$(mktemp -d)
trap 'rm -rf "$cache"' EXIT

# Prints the wall seconds of one run of the command line over a folder, with the cache in $cache.
timed_run() { # folder output-file
    local times
    times=$(mktemp)
    XDG_CACHE_HOME="$cache" /usr/bin/time -o "$times" -f '%e' "$cli" -l 10,11 "$1" >"$2" 2>/dev/null ||
        { echo "failed: $cli -l 10,11 $1" >&2; exit 1; }
    tail -n 1 "$times"
    rm -f "$times"
}

# Prints "first second" in seconds, the best of $repeat pairs: a run over an empty cache, then one over the cache it
# filled.
first_and_second() { # folder
    local best_first="" best_second="" first second
    for ((r = 0; r < repeat; r++)); do
        rm -rf "${cache:?}"/*
        first=$(timed_run "$1" "$cache.first")
        second=$(timed_run "$1" "$cache.second")
        cmp -s "$cache.first" "$cache.second" || { echo "the second run over $1 printed other numbers" >&2; exit 1; }
        [[ -s "$cache.first" ]] || { echo "no number was found in $1" >&2; exit 1; }
        if [[ -z "$best_first" ]] || awk -v a="$first" -v b="$best_first" 'BEGIN { exit !(a < b) }'; then
            best_first=$first
        fi
        if [[ -z "$best_second" ]] || awk -v a="$second" -v b="$best_second" 'BEGIN { exit !(a < b) }'; then
            best_second=$second
        fi
    done
    rm -f "$cache.first" "$cache.second"
    echo "$best_first $best_second"
}

printf '%-36s %10s %10s %8s %8s\n' "corpus" "first s" "second s" "ratio" "goal"
for row in "$((scanned_documents * pages_per_document)) scanned pages:$scans:0.05" "200 small PDFs:$out/small:0.5"; do
    IFS=: read -r name folder goal <<<"$row"
    read -r first second < <(first_and_second "$folder")
    printf '%-36s %10s %10s %7sx %7sx\n' "$name" "$first" "$second" "$(ratio "$second" "$first")" "$goal"
done
