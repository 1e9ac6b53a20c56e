#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How well and how fast each way of finding numbers finds phone numbers. Accuracy: on the labelled corpus of
# bench/phonecorpus.py (text files of 18 regions, made once under bench/out/phone), dialgleaner-cli --format jsonl
# reads each region's folder in the lengths mode (the default lengths 10 and 11, every length 5-20, every length
# with --valid-only), in phone mode (--match phone --region R), and python3-phonenumbers' own PhoneNumberMatcher at
# leniency VALID reads the same text (bench/phonepeer.py); bench/phonescore.py prints the precision, recall and F1
# of each, each region's recall in phone mode and which goals are met, and writes every number phone mode missed or
# found wrongly to bench/out/phone-misses.txt (the peer's to bench/out/phone-misses-peer.txt). Speed: phone mode
# against the lengths mode on bench/run.sh's text PDFs (200 small ones, 20 of 150 pages, one of 1,700 pages), and
# against the python matcher on the same text (the corpus's text files, and the text pdftotext extracts from the
# 200 small PDFs). Not a test: the figures are printed, never checked, and the times depend on the machine.
#
#   bench/phonematch.sh [BUILD-DIR]   BUILD-DIR defaults to build-bench (a Release build, configured when missing)
#   BENCH_REPEAT=N                    runs per measurement, the best one counts (default 3; the python matcher, the
#                                     slow side, runs once)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-bench}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
repeat="${BENCH_REPEAT:-3}"
out=bench/out
corpus=$out/phone
runs=$out/phone/runs
every_length=$(seq -s, 5 20)

source bench/common.sh
require_tools pdftotext /usr/bin/time /usr/bin/python3
/usr/bin/python3 -c 'import phonenumbers' 2>/dev/null ||
    { echo "python3-phonenumbers is missing: run scripts/install-deps.sh --bench" >&2; exit 1; }
build_targets dialgleaner-cli dialgleaner-reader dlg_makepdf
cli="$build/bin/dialgleaner-cli"
makepdf="$build/bin/dlg_makepdf"
# A build from before phone mode gets the lengths mode's and the peer's figures only.
phone_mode=yes
"$cli" --help 2>&1 | grep -q -- '--match' || phone_mode=""

if [[ ! -f "$corpus/truth.jsonl" ]]; then
    echo "== writing the corpus ($corpus)"
    rm -rf "$corpus"
    /usr/bin/python3 bench/phonecorpus.py "$corpus"
fi
mapfile -t regions < <(ls "$corpus/text")
echo "corpus: ${#regions[@]} regions, $(find "$corpus/text" -name '*.txt' | wc -l) text files," \
    "$(wc -l <"$corpus/truth.jsonl") numbers, $(wc -l <"$corpus/decoys.jsonl") decoys"

# Runs one way over every region's folder, all output to one jsonl file. The command is given as words; REGION in
# them stands for the folder's region.
run_way() { # name command...
    local name=$1 region word
    shift
    for region in "${regions[@]}"; do
        local command=()
        for word in "$@"; do command+=("${word//REGION/$region}"); done
        "${command[@]}" "$corpus/text/$region" || [[ $? -eq 1 ]]
    done >"$runs/$name.jsonl"
}

echo "== accuracy (right: found on the line the truth has it, each number once)"
mkdir -p "$runs"
run_way lengths-default "$cli" --format jsonl --region REGION -l 10,11
run_way lengths-every "$cli" --format jsonl --region REGION -l "$every_length"
run_way lengths-valid "$cli" --format jsonl --region REGION -l "$every_length" --valid-only
[[ -n "$phone_mode" ]] && run_way phone "$cli" --format jsonl --match phone --region REGION
run_way peer /usr/bin/python3 bench/phonepeer.py --region REGION

printf '%-44s %9s %9s %9s %8s %8s %8s\n' way precision recall F1 found right numbers
score() { /usr/bin/python3 bench/phonescore.py "$corpus" "$@"; }
score "$runs/lengths-default.jsonl" --digits --name "lengths mode, -l 10,11 (the default)"
score "$runs/lengths-every.jsonl" --digits --name "lengths mode, every length 5-20"
score "$runs/lengths-valid.jsonl" --digits --name "lengths mode, every length, --valid-only"
rm -f "$out/phone-misses.txt" "$out/phone-misses-peer.txt"
score "$runs/peer.jsonl" --name "python3-phonenumbers PhoneNumberMatcher" --regions \
    --misses "$out/phone-misses-peer.txt"
if [[ -n "$phone_mode" ]]; then
    score "$runs/phone.jsonl" --name "phone mode (--match phone)" --regions --goals --misses "$out/phone-misses.txt"
    echo "every number phone mode missed or found wrongly: $out/phone-misses.txt"
else
    echo "phone mode: this dialgleaner-cli has no --match; the peer's misses are in $out/phone-misses-peer.txt"
    exit 0
fi

echo "== speed: phone mode against the lengths mode (goal: at most 1.3x) on bench/run.sh's text PDFs, --region US"
echo "   (best of $repeat runs, $(nproc) cores; load average now $(cut -d' ' -f1-3 /proc/loadavg))"
make_corpus "$out/small" 200 5
make_corpus "$out/large" 20 150
if [[ ! -f "$out/one/.complete" ]]; then
    mkdir -p "$out/one"
    write_lines 1700 1700 "$out/one/lines.txt"
    "$makepdf" text "$out/one/report.pdf" "$out/one/lines.txt"
    rm "$out/one/lines.txt"
    touch "$out/one/.complete"
fi
printf '%-44s %8s %8s %8s %8s %8s %8s\n' corpus "lengths" cpu "phone" cpu "/wall" "/cpu"
for folder in small large one; do
    read -r w_len c_len < <(best_time "$cli" --region US "$out/$folder")
    read -r w_phone c_phone < <(best_time "$cli" --match phone --region US "$out/$folder")
    printf '%-44s %8s %8s %8s %8s %8s %8s\n' "$folder ($(find "$out/$folder" -name '*.pdf' | wc -l) PDFs)" \
        "$w_len" "$c_len" "$w_phone" "$c_phone" "$(ratio "$w_phone" "$w_len")" "$(ratio "$c_phone" "$c_len")"
done

echo "== speed: phone mode against python3-phonenumbers' matcher on the same text (goal: at least 20x faster)"
# The text of the 200 small PDFs as pdftotext gives it, one text file each, made once.
if [[ ! -f "$out/small-text/.complete" ]]; then
    rm -rf "$out/small-text"
    mkdir -p "$out/small-text"
    for pdf in "$out"/small/*.pdf; do pdftotext -enc UTF-8 "$pdf" "$out/small-text/$(basename "$pdf" .pdf).txt"; done
    touch "$out/small-text/.complete"
fi
printf '%-44s %8s %8s %8s %8s %8s %8s\n' "text (both read it for --region US)" "ours" cpu "python" cpu "x wall" "x cpu"
read -r w_ours c_ours < <(best_time "$cli" --match phone --region US "$corpus/text")
read -r w_peer c_peer < <(repeat=1 best_time /usr/bin/python3 bench/phonepeer.py --region US "$corpus/text")
printf '%-44s %8s %8s %8s %8s %8s %8s\n' "the corpus's text files ($(du -sh "$corpus/text" | cut -f1))" \
    "$w_ours" "$c_ours" "$w_peer" "$c_peer" "$(ratio "$w_peer" "$w_ours")" "$(ratio "$c_peer" "$c_ours")"
read -r w_ours c_ours < <(best_time "$cli" --match phone --region US "$out/small-text")
read -r w_peer c_peer < <(repeat=1 best_time /usr/bin/python3 bench/phonepeer.py --region US "$out/small-text")
printf '%-44s %8s %8s %8s %8s %8s %8s\n' "pdftotext of the 200 small PDFs ($(du -sh "$out/small-text" | cut -f1))" \
    "$w_ours" "$c_ours" "$w_peer" "$c_peer" "$(ratio "$w_peer" "$w_ours")" "$(ratio "$c_peer" "$c_ours")"
