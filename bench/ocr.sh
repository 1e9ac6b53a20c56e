#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures reading scanned documents: dialgleaner-cli against the pipeline people build by hand, `pdftoppm -r 300
# -gray` + the `tesseract` command line + the same scanner rules, over the same image-only pages. Prints recall and
# precision against the known numbers, the time per page of both and their ratio, and how busy the cores were.
# Then reads a corpus of hard scans (sheets fed turned, ruled tables, low contrast, uneven light, coloured paper, two
# columns, 9 pt print, blurred 150 dpi captures), case by case, with and without tesseract's orientation data, and
# prints each case's recall, precision and time per page against the upright clean case.
# Not a test: the times depend on the machine and on what else runs on it.
#
#   bench/ocr.sh [BUILD-DIR]      BUILD-DIR defaults to build-bench (a Release build, configured when missing)
#   BENCH_REPEAT=N                runs per measurement, the best one counts (default 2)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-bench}"
repeat="${BENCH_REPEAT:-2}"
corpus=bench/out/scans
lengths=10,11
documents=8
pages_per_document=3

source bench/common.sh
require_tools pdftoppm tesseract /usr/bin/time
build_targets dialgleaner-cli dialgleaner-reader dialgleaner-ocr dlg_makepdf
cli="$(realpath "$build/bin/dialgleaner-cli")"
makepdf="$build/bin/dlg_makepdf"

# Writes the lines of one document (pages split by form feeds) to $2 and the numbers of 10 and 11 digits it holds,
# in order, to $3. Every number is new across the corpus, so a number found can only be the one on its page; the
# other figures on a page (dates, amounts, order numbers) are too short to count. The style is "lines" (letters and
# order forms), "columns" (short lines that fit half a page) or "table" (rows of cells split by "|").
write_document() { # seed lines-file truth-file [style]
    awk -v seed="$1" -v pages="$pages_per_document" -v truth="$3" -v style="${4:-lines}" '
        function part(n, low) { return sprintf("%0" n "d", low + int(rand() * (10 ^ n - low))) }
        # Returns a phone number as printed, in one of the ways offices write them, and notes its digits.
        function phone(    kind, a, e, s, digits, text) {
            do {
                kind = int(rand() * 6); a = part(3, 201); e = part(3, 200); s = part(4, 0)
                if (kind == 0) { digits = a e s; text = "(" a ") " e "-" s }
                else if (kind == 1) { digits = a e s; text = a "." e "." s }
                else if (kind == 2) { digits = a e s; text = a " " e " " s }
                else if (kind == 3) { digits = a e s; text = a "-" e "-" s }
                else if (kind == 4) { digits = "1800" e s; text = "1-800-" e "-" s }
                else { digits = "0" substr(a, 2, 2) e substr(a, 1, 1) s
                       text = substr(digits, 1, 3) " " substr(digits, 4, 4) " " substr(digits, 8, 4) }
            } while (digits in used)
            used[digits] = 1
            print digits > truth
            return text
        }
        BEGIN {
            srand(seed)
            split("Harbour Supplies Ltd.|Northgate Dental Practice|Kestrel Freight Services|Ashby & Marsh Solicitors|" \
                  "Riverside Print Works|Oakfield Veterinary Clinic", firms, "|")
            split("Orders|Accounts|Reception|Warehouse|Service desk|After hours", desks, "|")
            split("J. Marsh|P. Okafor|L. Brandt|R. Silva|A. Novak|K. Haddad", contacts, "|")
            for (p = 1; p <= pages; p++) {
                if (p > 1) printf "\f\n"
                printf "%s - order %d, page %d of %d\n", firms[1 + int(rand() * 6)], 1000 + int(rand() * 9000), p, pages
                printf "Date: 2024-%02d-%02d   Customer no. %d\n", 1 + int(rand() * 12), 1 + int(rand() * 28),
                    10000 + int(rand() * 90000)
                # A row never sets two numbers side by side: the scanner drops blanks, so they would read as one.
                if (style == "table") {
                    printf "Desk|Contact|Telephone|Room\n"
                    for (l = 0; l < 10; l++)
                        printf "%s|%s|%s|Room %c%d\n", desks[1 + int(rand() * 6)], contacts[1 + int(rand() * 6)],
                            phone(), 65 + int(rand() * 6), 1 + int(rand() * 9)
                    continue
                }
                if (style == "columns") {
                    for (l = 0; l < 16; l++) {
                        if (rand() < 0.5) printf "%s: %s\n", desks[1 + int(rand() * 6)], phone()
                        else printf "Item %d, qty %d\n", 100 + int(rand() * 900), 1 + int(rand() * 9)
                    }
                    continue
                }
                for (l = 0; l < 9; l++) {
                    r = int(rand() * 4)
                    if (r == 0) printf "%s: %s\n", desks[1 + int(rand() * 6)], phone()
                    else if (r == 1) { fax = phone(); mobile = phone(); printf "Fax %s or mobile %s\n", fax, mobile }
                    else if (r == 2) printf "Item %d, qty %d at %d.%02d each, total %d.%02d\n", 100 + int(rand() * 900),
                        1 + int(rand() * 9), 1 + int(rand() * 99), int(rand() * 100), 1 + int(rand() * 999), int(rand() * 100)
                    else printf "Please call %s between 9 and 17 if the goods arrive damaged.\n", phone()
                }
            }
        }' >"$2"
}

# Each document has its own look: 300 dpi office scans and 200 dpi faxes, clean, specked and askew, grey print.
looks=(
    "--dpi 300"
    "--dpi 200"
    "--dpi 300 --noise 0.01 --skew 1.2"
    "--dpi 200 --noise 0.005 --skew -0.8"
    "--dpi 300 --ink 110 --size 10"
    "--dpi 200 --noise 0.003 --skew 0.5 --ink 70"
)

echo "== corpus in $corpus (made once, kept): $documents image-only documents of $pages_per_document pages"
if [[ ! -f "$corpus/.complete" ]]; then
    rm -rf "$corpus"
    mkdir -p "$corpus"
    for ((i = 0; i < documents; i++)); do
        name=$(printf '%s/scan%02d' "$corpus" "$i")
        write_document $((7000 + i)) "$name.txt" "$name.truth"
        # shellcheck disable=SC2086 # the look is a list of options
        "$makepdf" scan "$name.pdf" "$name.txt" ${looks[i % ${#looks[@]}]} --seed $((i + 1)) 2>/dev/null
        # The truth must be what the scanner makes of the printed text, or the figures would mislead.
        if ! diff -q <("$cli" -l "$lengths" "$name.txt") "$name.truth" >/dev/null; then
            echo "the scanner reads $name.txt differently from its truth file" >&2
            exit 1
        fi
    done
    touch "$corpus/.complete"
fi
pdfs=("$corpus"/scan*.pdf)
pages=$((${#pdfs[@]} * pages_per_document))
cat "$corpus"/scan*.truth >"$corpus/all.truth"

# The hand-made pipeline: every page drawn at 300 dpi in grey and recognised, one page per core at a time (tesseract
# limited to one thread each, its fastest way on a busy machine), then the recognised text read with the same rules.
pipeline() { # output-folder pdf...
    local folder=$1
    shift
    rm -rf "$folder"
    mkdir -p "$folder"
    for pdf in "$@"; do
        for ((p = 1; p <= pages_per_document; p++)); do
            printf '%s\t%s\n' "$pdf" "$p"
        done
    done | OMP_THREAD_LIMIT=1 xargs -P "$(nproc)" -L 1 -d '\n' bash -c '
        IFS=$'"'"'\t'"'"' read -r pdf page <<<"$1"
        out="$0/$(basename "$pdf" .pdf)-p$page"
        pdftoppm -r 300 -gray -f "$page" -l "$page" -singlefile "$pdf" "$out"
        tesseract "$out.pgm" "$out" 2>/dev/null
        rm -f "$out.pgm"' "$folder"
    "$cli" -l "$lengths" "$folder"/*.txt
}

# Runs a command $repeat times, keeps the output of the best run in $2 and prints "wall cpu" of that run in
# seconds; cpu is user plus system time of the command and its children.
best_found_time() { # output-file command...
    local output=$1 best="" times wall user system cpu
    shift
    times=$(mktemp)
    for ((r = 0; r < repeat; r++)); do
        /usr/bin/time -o "$times" -f '%e %U %S' "$@" >"$output.run" 2>/dev/null || true
        read -r wall user system < <(tail -n 1 "$times")
        cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
        if [[ -z "$best" ]] || awk -v a="$wall" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
            best="$wall $cpu"
            mv "$output.run" "$output"
        fi
    done
    rm -f "$times" "$output.run"
    echo "$best"
}

# Prints "found recall precision order" for numbers found (one per line) against the truth.
score() { # found-file truth-file
    awk -v truthfile="$2" '
        BEGIN { while ((getline n < truthfile) > 0) { truth[n]++; want++; order = order n " " } }
        { found++; seen = seen $0 " "; if (truth[$0] > 0) { truth[$0]--; hit++ } }
        END {
            printf "%d %.3f %s %s\n", found, want ? hit / want : 1, found ? sprintf("%.3f", hit / found) : "-",
                seen == order ? "same" : "differs"
        }' "$1"
}

echo "== $pages pages, best of $repeat runs, $(nproc) cores; load average now $(cut -d' ' -f1-3 /proc/loadavg)"
echo "   (a shared machine: other work skews wall times; cpu = user + system seconds, children included)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
read -r w_cli c_cli < <(best_found_time "$work/cli.found" "$cli" -l "$lengths" "${pdfs[@]}")
export -f pipeline
export cli lengths pages_per_document
read -r w_pipe c_pipe < <(best_found_time "$work/pipe.found" bash -c 'pipeline "$@"' _ "$work/pipe" "${pdfs[@]}")

printf '%-34s %6s %8s %8s %9s %7s %7s %10s %6s\n' command numbers recall precision order wall cpu "s/page" busy
for row in "dialgleaner-cli:cli:$w_cli:$c_cli" "pdftoppm + tesseract + scanner:pipe:$w_pipe:$c_pipe"; do
    IFS=: read -r name key wall cpu <<<"$row"
    read -r found recall precision order < <(score "$work/$key.found" "$corpus/all.truth")
    printf '%-34s %6s %8s %8s %9s %7s %7s %10s %6s\n' "$name" "$found/$(wc -l <"$corpus/all.truth")" "$recall" \
        "$precision" "$order" "$wall" "$cpu" "$(awk -v w="$wall" -v p="$pages" 'BEGIN { printf "%.2f", w / p }')" \
        "$(awk -v w="$wall" -v c="$cpu" 'BEGIN { printf "%.2f", c / w }')"
done
echo "time per page, dialgleaner-cli / pipeline: $(awk -v a="$w_cli" -v b="$w_pipe" 'BEGIN { printf "%.2f", a / b }')x" \
    "(cpu: $(awk -v a="$c_cli" -v b="$c_pipe" 'BEGIN { printf "%.2f", a / b }')x)"
echo "goals: recall and precision 1.000; time per page at most 1.0x the pipeline's; busy near $(nproc) (cores in use)"

# The hard cases: name, text style, look. A page read poorly as fed is looked at again (turned by the orientation
# tesseract detects, or upside down without its data), so the sheets fed turned cost more than the others.
hard=(
    "upright, clean|lines|--dpi 300"
    "fed turned 90 degrees|lines|--dpi 300 --turns 1"
    "fed upside down|lines|--dpi 300 --turns 2"
    "fed turned 270 degrees|lines|--dpi 300 --turns 3 --skew 0.7"
    "ruled table|table|--dpi 300"
    "low contrast|lines|--dpi 300 --ink 150 --paper #d0d0d0"
    "uneven light|lines|--dpi 300 --shadow 0.75"
    "coloured paper|lines|--dpi 300 --paper #f2c4cc --ink 40"
    "two columns|columns|--dpi 300 --size 10"
    "dense 9 pt print|lines|--dpi 300 --size 9"
    "blurred 150 dpi capture|lines|--dpi 150 --blur 1"
    "upside-down table, grey paper|table|--dpi 200 --turns 2 --paper #e0e0e0 --noise 0.003"
)
hard_corpus=bench/out/hardscans
echo
echo "== hard scans in $hard_corpus (made once, kept): ${#hard[@]} cases of $pages_per_document pages"
if [[ ! -f "$hard_corpus/.complete" ]]; then
    rm -rf "$hard_corpus"
    mkdir -p "$hard_corpus"
    for ((i = 0; i < ${#hard[@]}; i++)); do
        IFS='|' read -r _ style look <<<"${hard[i]}"
        name=$(printf '%s/case%02d' "$hard_corpus" "$i")
        write_document $((9100 + i)) "$name.txt" "$name.truth" "$style"
        # shellcheck disable=SC2086 # the look is a list of options
        "$makepdf" scan "$name.pdf" "$name.txt" $look --layout "$style" --seed $((i + 1)) 2>/dev/null
        # The page shows a table's cells apart, not split by "|".
        tr '|' ' ' <"$name.txt" >"$name.printed.txt"
        if ! diff -q <("$cli" -l "$lengths" "$name.printed.txt") "$name.truth" >/dev/null; then
            echo "the scanner reads $name.printed.txt differently from its truth file" >&2
            exit 1
        fi
    done
    touch "$hard_corpus/.complete"
fi

# Tesseract's data without its orientation data, for the trial that takes its place.
english_only="$work/english-only"
mkdir -p "$english_only"
data_folder=$(dirname "$(find /usr/share/tesseract-ocr /usr/share/tessdata /usr/local/share/tessdata \
    -name eng.traineddata 2>/dev/null | head -n 1)")
ln -s "$data_folder/eng.traineddata" "$english_only/eng.traineddata"

for mode in orientation trial; do
    if [[ "$mode" == orientation ]]; then
        [[ -f "$data_folder/osd.traineddata" ]] || { echo "(no osd.traineddata: tesseract-ocr-osd is missing)"; continue; }
        echo "-- with tesseract's orientation data ($data_folder/osd.traineddata)"
        env_data=()
    else
        echo "-- without it (the page read poorly is tried upside down)"
        env_data=(env TESSDATA_PREFIX="$english_only")
    fi
    # cpu (user + system seconds of the CLI and its reader) rather than wall time: a case is one document, read by
    # one worker, and the cpu time is what a busy machine leaves least skewed.
    printf '%-34s %8s %8s %9s %13s %8s\n' case numbers recall precision "cpu s/page" "vs clean"
    rm -f "$work/hard.found" "$work/hard.truth"
    clean=""
    for ((i = 0; i < ${#hard[@]}; i++)); do
        IFS='|' read -r case_name _ _ <<<"${hard[i]}"
        name=$(printf '%s/case%02d' "$hard_corpus" "$i")
        read -r _ cpu < <(best_found_time "$work/case.found" "${env_data[@]}" "$cli" -l "$lengths" "$name.pdf")
        cat "$work/case.found" >>"$work/hard.found"
        cat "$name.truth" >>"$work/hard.truth"
        per_page=$(awk -v c="$cpu" -v p="$pages_per_document" 'BEGIN { printf "%.2f", c / p }')
        [[ -z "$clean" ]] && clean=$per_page
        read -r found recall precision _ < <(score "$work/case.found" "$name.truth")
        printf '%-34s %8s %8s %9s %13s %7sx\n' "$case_name" "$found/$(wc -l <"$name.truth")" "$recall" "$precision" \
            "$per_page" "$(awk -v a="$per_page" -v b="$clean" 'BEGIN { printf "%.2f", a / b }')"
    done
    read -r found recall precision _ < <(score "$work/hard.found" "$work/hard.truth")
    printf '%-34s %8s %8s %9s\n' "all hard scans" "$found/$(wc -l <"$work/hard.truth")" "$recall" "$precision"
done
echo "goals: recall and precision at least 0.98 over all hard scans and 0.90 in every case; a page read upright as fed"
echo "       at most 1.15x its time before orientation detection (it is read once, as before)"

echo "== one scanned document of 24 pages: its page ranges on every core against one worker (goal: at most 0.6x)"
long_scan="$corpus/long-scan"
if [[ ! -f "$long_scan.pdf" ]]; then
    pages_per_document=24 write_document 9100 "$long_scan.txt" "$long_scan.truth"
    "$makepdf" scan "$long_scan.pdf" "$long_scan.txt" --dpi 300 --seed 91 2>/dev/null
fi
read -r w_one _ < <(best_found_time "$work/one.found" "$cli" -j1 -l "$lengths" "$long_scan.pdf")
read -r w_all _ < <(best_found_time "$work/all.found" "$cli" -l "$lengths" "$long_scan.pdf")
cmp -s "$work/one.found" "$work/all.found" || echo "the two reads found different numbers" >&2
printf '%-34s %8s s\n' "one worker (-j1)" "$w_one" "page ranges on $(nproc) cores" "$w_all"
printf '%-34s %8sx\n' "ratio" "$(awk -v a="$w_all" -v b="$w_one" 'BEGIN { printf "%.2f", a / b }')"
