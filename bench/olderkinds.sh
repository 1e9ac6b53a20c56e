#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times dialgleaner-cli over a corpus of older office documents (200 .doc, 50 .xls, 50 .rtf, 50 .ppt: the letters
# and workbooks of bench/kindscorpus.py, the last 50 letters made slides by pandoc, turned into the older formats by
# LibreOffice) against the loop people write to get the same text: one converter run per file (antiword for .doc,
# xls2csv for .xls, unrtf for .rtf, catppt for .ppt, which finds no text in what LibreOffice writes). Prints both
# times, their ratio for the whole corpus and for each kind, and whether every known number was found. Not a test:
# the figures depend on the machine and on what else runs on it.
#
#   bench/olderkinds.sh [BUILD-DIR]   BUILD-DIR defaults to build-bench (a Release build, configured when missing)
#   BENCH_REPEAT=N                    runs per measurement, the best one counts (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-bench}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
repeat="${BENCH_REPEAT:-3}"
corpus=bench/out/olderkinds
truth=bench/out/olderkinds.truth
lengths=10,11

source bench/common.sh
require_tools pandoc soffice antiword xls2csv unrtf catppt /usr/bin/python3
/usr/bin/python3 -c 'import openpyxl' 2>/dev/null ||
    { echo "python3-openpyxl is missing: run scripts/install-deps.sh --bench" >&2; exit 1; }
build_targets dialgleaner-cli dialgleaner-reader
cli="$(realpath "$build/bin/dialgleaner-cli")"

if [[ ! -f "$truth" || -z "$(find "$corpus" -name '*.ppt' -print -quit 2>/dev/null)" ]]; then
    echo "== writing the corpus ($corpus; LibreOffice takes several minutes)"
    rm -rf "$corpus" "$corpus.new"
    # 300 letters (200 for .doc, 50 for .rtf, 50 for .ppt), 50 workbooks of 200 rows and a "big" one left out, no
    # OpenDocument or web page.
    /usr/bin/python3 bench/kindscorpus.py "$corpus.new" 300 51 0 0 200
    mkdir -p "$corpus"
    mapfile -t letters < <(find "$corpus.new" -name '*.docx' | sort)
    soffice --headless --convert-to doc --outdir "$corpus" "${letters[@]:0:200}" >/dev/null 2>&1
    soffice --headless --convert-to rtf --outdir "$corpus" "${letters[@]:200:50}" >/dev/null 2>&1
    for letter in "${letters[@]:250}"; do
        pandoc -o "${letter%.docx}.pptx" "$letter"
    done
    soffice --headless --convert-to ppt --outdir "$corpus" "$corpus.new"/*.pptx >/dev/null 2>&1
    soffice --headless --convert-to xls --outdir "$corpus" "$corpus.new"/book*.xlsx >/dev/null 2>&1
    # The known numbers are those of the newer documents that LibreOffice turned into older ones, read from the
    # newer ones (whose reading the tests check).
    sources=()
    for converted in "$corpus"/*; do
        name=$(basename "${converted%.*}")
        # A letter made slides is read as the slides.
        for newer in "$corpus.new/$name.pptx" "$corpus.new/$name.docx" "$corpus.new/$name.xlsx"; do
            if [[ -f "$newer" ]]; then
                sources+=("$newer")
                break
            fi
        done
    done
    "$cli" -l "$lengths" "${sources[@]}" | sort >"$truth"
    rm -rf "$corpus.new" "$corpus.new.truth"
fi
echo "corpus: $(find "$corpus" -name '*.doc' | wc -l) doc, $(find "$corpus" -name '*.xls' | wc -l) xls," \
    "$(find "$corpus" -name '*.rtf' | wc -l) rtf, $(find "$corpus" -name '*.ppt' | wc -l) ppt;" \
    "$(du -sh "$corpus" | cut -f1); $(wc -l <"$truth") known numbers"

declare -A converter=([doc]=antiword [xls]=xls2csv [rtf]=unrtf [ppt]=catppt)

# The converter loop for one kind: each file through its converter, one after the other, its text to /dev/null.
convert_loop() { # extension files...
    local extension=$1 file
    shift
    for file in "$@"; do
        case "$extension" in
            doc) antiword "$file" ;;
            xls) xls2csv "$file" ;;
            rtf) unrtf --text "$file" ;;
            ppt) catppt "$file" ;;
        esac
    done >/dev/null 2>&1
}

whole_loop() {
    local extension
    for extension in doc xls rtf ppt; do
        mapfile -t files < <(find "$corpus" -name "*.$extension" | sort)
        convert_loop "$extension" "${files[@]}"
    done
}

echo "== the whole corpus (dialgleaner-cli: one reader worker per core; the loop: one file after the other)"
"$cli" -l "$lengths" "$corpus" | sort >bench/out/olderkinds.found
report_found "$truth" bench/out/olderkinds.found
t_cli=$(best_of "$cli" -l "$lengths" "$corpus")
t_loop=$(best_of whole_loop)
printf '%-12s %-10s %12s %12s %8s\n' kind converter dialgleaner converters ratio
printf '%-12s %-10s %11ss %11ss %7sx\n' "all" "(each)" "$t_cli" "$t_loop" \
    "$(awk -v a="$t_cli" -v b="$t_loop" 'BEGIN { printf "%.3f", a / b }')"
for extension in doc xls rtf ppt; do
    mapfile -t files < <(find "$corpus" -name "*.$extension" | sort)
    a=$(best_of "$cli" -l "$lengths" "${files[@]}")
    b=$(best_of convert_loop "$extension" "${files[@]}")
    printf '%-12s %-10s %11ss %11ss %7sx\n' "$extension (${#files[@]})" "${converter[$extension]}" "$a" "$b" \
        "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }')"
done
