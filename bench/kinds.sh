#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times dialgleaner-cli over a corpus of office documents and web pages (200 .docx, 50 .xlsx of which one holds
# 100,000 rows, 50 .odt, 100 .html, made by pandoc and openpyxl; bench/kindscorpus.py) against the loop people write
# to get the same text: one converter run per file, the fastest installed one for each kind (docx2txt or pandoc for
# Word, odt2txt or pandoc for OpenDocument, xlsx2csv for Excel, pandoc for web pages). Prints both times, their ratio
# for the whole corpus and for each kind, whether every known number was found, then the time of the 100,000-row
# workbook alone and the reader worker's peak memory while it reads it. Not a test: the figures depend on the machine
# and on what else runs on it.
#
#   bench/kinds.sh [BUILD-DIR]    BUILD-DIR defaults to build-bench (a Release build, configured when missing)
#   BENCH_REPEAT=N                runs per measurement, the best one counts (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-bench}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
repeat="${BENCH_REPEAT:-3}"
corpus=bench/out/kinds
truth=bench/out/kinds.truth
lengths=10,11

source bench/common.sh
require_tools pandoc xlsx2csv /usr/bin/time /usr/bin/python3
/usr/bin/python3 -c 'import openpyxl' 2>/dev/null ||
    { echo "python3-openpyxl is missing: run scripts/install-deps.sh --bench" >&2; exit 1; }
build_targets dialgleaner-cli dialgleaner-reader
cli="$(realpath "$build/bin/dialgleaner-cli")"

if [[ ! -f "$truth" ]]; then
    echo "== writing the corpus ($corpus; a few minutes)"
    rm -rf "$corpus"
    /usr/bin/python3 bench/kindscorpus.py "$corpus"
fi
echo "corpus: $(find "$corpus" -name '*.docx' | wc -l) docx, $(find "$corpus" -name '*.xlsx' | wc -l) xlsx," \
    "$(find "$corpus" -name '*.odt' | wc -l) odt, $(find "$corpus" -name '*.html' | wc -l) html;" \
    "$(du -sh "$corpus" | cut -f1); $(wc -l <"$truth") known numbers"

# The converter loop for one kind: each file through converter, one after the other, its text to /dev/null.
convert_loop() { # converter files...
    local converter=$1 file
    shift
    for file in "$@"; do
        case "$converter" in
            docx2txt) docx2txt "$file" - ;;
            odt2txt) odt2txt "$file" ;;
            xlsx2csv) xlsx2csv --all "$file" ;;
            pandoc) pandoc -t plain "$file" ;;
        esac
    done >/dev/null
}

# The candidates of a kind that are installed, the fastest over the first ten files first.
fastest_converter() { # extension candidates...
    local extension=$1 candidate best="" best_time="" took
    shift
    mapfile -t sample < <(find "$corpus" -name "*.$extension" ! -name big.xlsx | sort | head -10)
    for candidate in "$@"; do
        command -v "$candidate" >/dev/null || continue
        took=$(BENCH_REPEAT=1 best_of convert_loop "$candidate" "${sample[@]}")
        if [[ -z "$best" ]] || awk -v t="$took" -v b="$best_time" 'BEGIN { exit !(t < b) }'; then
            best=$candidate
            best_time=$took
        fi
    done
    echo "$best"
}

declare -A converter=(
    [docx]=$(fastest_converter docx docx2txt pandoc)
    [odt]=$(fastest_converter odt odt2txt pandoc)
    [xlsx]=$(fastest_converter xlsx xlsx2csv)
    [html]=$(fastest_converter html pandoc)
)

whole_loop() {
    local extension
    for extension in docx xlsx odt html; do
        mapfile -t files < <(find "$corpus" -name "*.$extension" | sort)
        convert_loop "${converter[$extension]}" "${files[@]}"
    done
}

echo "== the whole corpus (dialgleaner-cli: one reader worker per core; the loop: one file after the other)"
"$cli" -l "$lengths" "$corpus" | sort >bench/out/kinds.found
report_found "$truth" bench/out/kinds.found
t_cli=$(best_of "$cli" -l "$lengths" "$corpus")
t_loop=$(best_of whole_loop)
printf '%-12s %-10s %12s %12s %8s\n' kind converter dialgleaner converters ratio
printf '%-12s %-10s %11ss %11ss %7sx\n' "all" "(each)" "$t_cli" "$t_loop" \
    "$(awk -v a="$t_cli" -v b="$t_loop" 'BEGIN { printf "%.3f", a / b }')"
for extension in docx xlsx odt html; do
    mapfile -t files < <(find "$corpus" -name "*.$extension" | sort)
    a=$(best_of "$cli" -l "$lengths" "${files[@]}")
    b=$(best_of convert_loop "${converter[$extension]}" "${files[@]}")
    printf '%-12s %-10s %11ss %11ss %7sx\n' "$extension (${#files[@]})" "${converter[$extension]}" "$a" "$b" \
        "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }')"
done

echo "== the workbook of 100,000 rows"
big="$corpus/big.xlsx"
t_big=$(best_of "$cli" -l "$lengths" "$big")
t_big_loop=$(best_of convert_loop xlsx2csv "$big")
echo "dialgleaner-cli: ${t_big}s, $("$cli" -c -l "$lengths" "$big") numbers; xlsx2csv: ${t_big_loop}s;" \
    "ratio $(awk -v a="$t_big" -v b="$t_big_loop" 'BEGIN { printf "%.3f", a / b }')x"
# The worker's own peak (VmHWM), read while it lives, as the command line's peak includes its own.
peak=$(peak_kb children "$cli" -l "$lengths" "$big")
tree=$(/usr/bin/time -v "$cli" -l "$lengths" "$big" 2>&1 >/dev/null | awk '/Maximum resident set size/ { print $6 }')
echo "reader worker's peak memory: $((peak / 1024)) MB; largest process of the run (/usr/bin/time -v):" \
    "$((tree / 1024)) MB"
