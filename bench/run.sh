#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times dialgleaner-cli against a bare sequential pdftotext loop, pdfgrep and an in-process poppler probe on
# made-up corpora, and prints the times and their ratios, the cost of the phone facts, the duplicate-removal time
# for 1,000,000 rows, the time of the texts with sources for 1,000,000 distinct numbers, the CLI's peak memory for
# 1,000 files and for one document of 20,000 pages. Takes a few minutes. Not a test: the figures depend on the
# machine and on what else runs on it.
#
#   bench/run.sh [BUILD-DIR]      BUILD-DIR defaults to build-bench (a Release build, configured when missing)
#   BENCH_REPEAT=N                runs per measurement, the best one counts (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-bench}"
# Qt's tools complain once per start without one.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
repeat="${BENCH_REPEAT:-3}"
out=bench/out
lengths=7,10

source bench/common.sh
require_tools pdftotext pdfgrep /usr/bin/time
build_targets dialgleaner-cli dialgleaner-reader dialgleaner-ocr dlg_makepdf dlg_bench_dedup dlg_bench_probe \
    dlg_bench_sources
cli="$build/bin/dialgleaner-cli"
probe="$build/bin/dlg_bench_probe"
makepdf="$build/bin/dlg_makepdf"
dedup="$build/bin/dlg_bench_dedup"
sources="$build/bin/dlg_bench_sources"

echo "== corpora in $out (made once, kept)"
make_corpus "$out/small" 200 5
make_corpus "$out/large" 20 150
make_thousand

# The peers, as commands /usr/bin/time can run.
bare_loop=(bash -c 'work=$(mktemp -d); for f in "$1"/*.pdf; do pdftotext -enc UTF-8 "$f" "$work/out.txt"; done; rm -rf "$work"' _)
pdfgrep_peer=(bash -c 'pdfgrep -h -o -e "\(?[0-9]{3}\)?[ .-]?[0-9]{3}[.-][0-9]{4}" "$1"/*.pdf' _)
# The same work as ours: every token of digits and phone punctuation.
pdfgrep_tokens=(bash -c 'pdfgrep -h -o -e "[0-9(){}.\-]+" "$1"/*.pdf' _)

echo "== times: best of $repeat runs, $(nproc) cores; load average now $(cut -d' ' -f1-3 /proc/loadavg)"
echo "   (a shared machine: other work skews wall times; cpu = user + system seconds, children included)"
printf '%-44s %8s %8s %10s %12s %10s %10s\n' command wall cpu "/bare loop" "/pdfgrep tok" "/probe" "cpu/bare"
for corpus in small large; do
    folder="$out/$corpus"
    read -r w_bare c_bare < <(best_time "${bare_loop[@]}" "$folder")
    read -r w_grep c_grep < <(best_time "${pdfgrep_peer[@]}" "$folder")
    read -r w_tok c_tok < <(best_time "${pdfgrep_tokens[@]}" "$folder")
    read -r w_probe c_probe < <(best_time "$probe" "$folder")
    # The bound for -j1: poppler itself on one core.
    read -r w_probe1 c_probe1 < <(best_time taskset -c 0 "$probe" "$folder")
    read -r w_old c_old < <(best_time "$cli" --converter pdftotext -l "$lengths" "$folder")
    read -r w_j1 c_j1 < <(best_time "$cli" -j1 -l "$lengths" "$folder")
    read -r w_jn c_jn < <(best_time "$cli" -l "$lengths" "$folder")
    for row in "bare pdftotext loop:$w_bare:$c_bare" "pdfgrep (phone pattern):$w_grep:$c_grep" \
        "pdfgrep (token pattern):$w_tok:$c_tok" "poppler probe (all cores):$w_probe:$c_probe" \
        "poppler probe (one core):$w_probe1:$c_probe1" \
        "dialgleaner-cli --converter pdftotext:$w_old:$c_old" "dialgleaner-cli -j1:$w_j1:$c_j1" \
        "dialgleaner-cli (default jobs):$w_jn:$c_jn"; do
        IFS=: read -r name wall cpu <<<"$row"
        printf '%-44s %8s %8s %10s %12s %10s %10s\n' "$corpus: $name" "$wall" "$cpu" "$(ratio "$wall" "$w_bare")" \
            "$(ratio "$wall" "$w_tok")" "$(ratio "$wall" "$w_probe")" "$(ratio "$cpu" "$c_bare")"
    done
done
echo "goals: default jobs at most 0.35x pdfgrep (token pattern) and at most 1.3x the probe; -j1 at most 0.25x the"
echo "       bare loop, which -j1 cannot pass where poppler on one core (the probe's one-core row) does not"

echo "== phone facts: libphonenumber reads each distinct number once (goal: at most 1.10x the time without them)"
echo "   (--valid-only asks for every number's facts and writes the same lines format; in the small corpus nearly"
echo "   every number is new, in the thousand files each comes back five times)"
printf '%-44s %8s %8s %10s %10s\n' command wall cpu "/off wall" "/off cpu"
for corpus in small thousand; do
    folder="$out/$corpus"
    read -r w_off c_off < <(best_time "$cli" -l "$lengths" "$folder")
    read -r w_on c_on < <(best_time "$cli" -l "$lengths" --valid-only "$folder")
    for row in "facts off:$w_off:$c_off" "facts on (--valid-only):$w_on:$c_on"; do
        IFS=: read -r name wall cpu <<<"$row"
        printf '%-44s %8s %8s %10s %10s\n' "$corpus: $name" "$wall" "$cpu" "$(ratio "$wall" "$w_off")" \
            "$(ratio "$cpu" "$c_off")"
    done
done

echo "== duplicate removal (goal: under 1 s)"
"$dedup" 1000000

echo "== Save and Copy With Sources at 1,000,000 distinct numbers (goal: under 15 s on two cores; the heap after"
echo "   Clear List within 10% of the heap before)"
"$sources" 1000000

echo "== peak memory for 1,000 files (goal: under 150 MB)"
# Prints the peak resident memory, in MB, of dialgleaner-cli over the 1,000 files with these arguments.
peak_mb() {
    { /usr/bin/time -v "$cli" -l "$lengths" "$@" "$out/thousand" >/dev/null; } 2>&1 |
        awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); printf "%.1f", $2 / 1024 }'
}
for format in lines csv text jsonl tsv counts e164; do
    printf -- '--format %-5s %s MB\n' "$format" "$(peak_mb --format "$format")"
done
# A file named with -o takes jsonl as the run goes, like standard output.
printf -- '--format jsonl -o FILE %s MB\n' "$(peak_mb --format jsonl -o "$out/numbers.jsonl")"
rm -f "$out/numbers.jsonl"

echo "== one document of 20,000 pages, 10 KB of text each (goal: the command line itself under 300 MB)"
# The text goes through the program a page at a time, so its own memory stays as it is for a short document; the
# reader worker's is poppler's and is capped on its own. The document holds no number of 15 digits.
if [[ ! -f "$out/long/.complete" ]]; then
    mkdir -p "$out/long"
    awk 'BEGIN { srand(11)
        for (p = 0; p < 20000; p++) {
            if (p > 0) printf "\f"
            for (l = 0; l < 100; l++) {
                s = ""
                for (k = 0; k < 20; k++) s = s sprintf("%03d-%04d x ", int(rand() * 1000), int(rand() * 10000))
                print s
            }
        }
    }' >"$out/long/lines.txt"
    "$makepdf" text "$out/long/report.pdf" "$out/long/lines.txt"
    rm "$out/long/lines.txt"
    touch "$out/long/.complete"
fi
printf '20,000 pages (%s MB of PDF): %s MB\n' "$(($(stat -c %s "$out/long/report.pdf") / 1048576))" \
    "$(peak_kb self "$cli" -c -l 15 "$out/long/report.pdf" | awk '{ printf "%.1f", $1 / 1024 }')"

echo "== one text document of 1,700 pages: its page ranges on every core (goal: at most 0.6x the probe on one core)"
if [[ ! -f "$out/one/.complete" ]]; then
    mkdir -p "$out/one"
    write_lines 1700 1700 "$out/one/lines.txt"
    "$makepdf" text "$out/one/report.pdf" "$out/one/lines.txt"
    rm "$out/one/lines.txt"
    touch "$out/one/.complete"
fi
read -r w_probe1 _ < <(best_time taskset -c 0 "$probe" "$out/one")
# The reader workers allocate through tcmalloc; the probe with it too shows what the ranges alone gain.
tcmalloc="$(pkg-config --variable=libdir libtcmalloc_minimal)/libtcmalloc_minimal.so"
read -r w_probe1t _ < <(best_time env LD_PRELOAD="$tcmalloc" taskset -c 0 "$probe" "$out/one")
read -r w_j1 _ < <(best_time "$cli" -j1 -l "$lengths" "$out/one")
read -r w_jn _ < <(best_time "$cli" -l "$lengths" "$out/one")
printf '%-44s %8s %10s\n' command wall "/probe 1"
for row in "poppler probe (one core):$w_probe1" "poppler probe (one core), tcmalloc:$w_probe1t" \
    "dialgleaner-cli -j1:$w_j1" "dialgleaner-cli (page ranges):$w_jn"; do
    IFS=: read -r name wall <<<"$row"
    printf '%-44s %8s %10s\n' "$name" "$wall" "$(ratio "$wall" "$w_probe1")"
done
