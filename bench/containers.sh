#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times dialgleaner-cli on containers against the usual routes and prints the ratios, and measures the reader
# worker's memory on a large mailbox. Takes a while (the mailboxes are made once and kept in bench/out/mail). Not a
# test: the figures depend on the machine and on what else runs on it.
#
#   bench/containers.sh [BUILD-DIR]   BUILD-DIR defaults to build-bench (a Release build, configured when missing)
#   BENCH_REPEAT=N                    runs per measurement, the best one counts (default 3)
#   BENCH_PREBUILT=1                  take the programs in BUILD-DIR/bin as they are, building nothing
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-bench}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
repeat="${BENCH_REPEAT:-3}"
out=bench/out
lengths=10

source bench/common.sh
require_tools python3 pandoc /usr/bin/time
build_targets dialgleaner-cli dialgleaner-reader dialgleaner-ocr dlg_makepdf
cli="$build/bin/dialgleaner-cli"
makepdf="$build/bin/dlg_makepdf"

echo "== containers in $out (made once, kept)"
make_thousand
if [[ ! -f "$out/thousand.zip" ]]; then
    python3 -c 'import sys, zipfile, pathlib
with zipfile.ZipFile(sys.argv[1] + ".part", "w", zipfile.ZIP_DEFLATED) as archive:
    for path in sorted(pathlib.Path(sys.argv[2]).rglob("*.pdf")):
        archive.write(path, path.relative_to(sys.argv[2]))' "$out/thousand.zip" "$out/thousand"
    mv "$out/thousand.zip.part" "$out/thousand.zip"
fi
mail="$out/mail"
mkdir -p "$mail"
if [[ ! -f "$mail/.complete" ]]; then
    write_lines 7 3 "$mail/statement.txt"
    "$makepdf" text "$mail/statement.pdf" "$mail/statement.txt"
    tr '\f' '\n' <"$mail/statement.txt" | sed 's/$/\n/' | pandoc -f markdown -o "$mail/letter.docx"
    python3 bench/makemailbox.py "$mail/50k.mbox" 50000 2 "$mail/statement.pdf" "$mail/letter.docx"
    python3 bench/makemailbox.py "$mail/2g.mbox" 50000 40 "$mail/statement.pdf" "$mail/letter.docx"
    touch "$mail/.complete"
fi

echo "== times: best of $repeat runs, $(nproc) cores; load average now $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-58s %8s %8s %8s\n' command wall cpu ratio
row() { printf '%-58s %8s %8s %8s\n' "$@"; }

read -r w_peer c_peer < <(best_time python3 bench/mailpeer.py "$mail/50k.mbox")
read -r w_ours c_ours < <(best_time "$cli" -l "$lengths" "$mail/50k.mbox")
row "python3 email, every text part (50,000 messages)" "$w_peer" "$c_peer" 1.00
row "dialgleaner-cli (50,000 messages, with attachments)" "$w_ours" "$c_ours" "$(ratio "$w_ours" "$w_peer")"
echo "goal: at most 0.30x python's email package"

# The same numbers: every number in the text parts python prints is one the CLI finds in the mailbox.
python3 bench/mailpeer.py "$mail/50k.mbox" >"$mail/peer.txt"
"$cli" -u -l "$lengths" "$mail/peer.txt" | sort >"$mail/peer.numbers"
"$cli" -u -l "$lengths" "$mail/50k.mbox" | sort >"$mail/ours.numbers"
echo "numbers: python's text parts $(wc -l <"$mail/peer.numbers"), the CLI $(wc -l <"$mail/ours.numbers")" \
    "(attachments included), of python's missed by the CLI: $(comm -23 "$mail/peer.numbers" "$mail/ours.numbers" | wc -l)"

read -r w_folder c_folder < <(best_time "$cli" -l "$lengths" "$out/thousand")
read -r w_zip c_zip < <(best_time "$cli" -l "$lengths" "$out/thousand.zip")
row "dialgleaner-cli, 1,000 PDFs in folders" "$w_folder" "$c_folder" 1.00
row "dialgleaner-cli, the same 1,000 PDFs in one .zip" "$w_zip" "$c_zip" "$(ratio "$w_zip" "$w_folder")"
echo "goal: the .zip within 1.15x the folders"

echo "== reader worker's peak memory on $(du -h "$mail/2g.mbox" | cut -f1) of mail in 50,000 messages (goal: under 300 MB)"
peak_kb children "$cli" -l "$lengths" "$mail/2g.mbox" | awk '{ printf "worker peak %.1f MB\n", $1 / 1024 }'
