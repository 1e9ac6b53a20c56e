#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the man pages: groff renders them without a warning, and the command line's page describes every option
# its --help lists, and no other.
# Usage: check-manpages.sh CLI WINDOW-PAGE CLI-PAGE   (pages plain or gzip-compressed)
set -euo pipefail
cli=$1
shift
failed=0
for page in "$@"; do
    warnings=$(zcat -f "$page" | groff -ww -z -man 2>&1)
    [[ -z "$warnings" ]] || { echo "FAIL: groff warns on $page:"; echo "$warnings"; failed=1; }
    if [[ -z "$(zcat -f "$page" | MANWIDTH=80 man -l - 2>/dev/null)" ]]; then
        echo "FAIL: man shows nothing for $page"
        failed=1
    fi
done

help_options=$("$cli" --help | grep -oE '^ +(-[a-zA-Z0-9], )?--[a-z0-9-]+' | grep -oE -- '--[a-z0-9-]+' | sort -u)
# Options are the words of the OPTIONS section's tagged paragraphs, written \-\- in roff.
page_options=$(zcat -f "$2" | sed -n '/^\.SH OPTIONS/,/^\.SH /p' | grep -A1 '^\.TP' | grep -oE '\\-\\-[a-z0-9\\-]+' |
    sed 's/\\-/-/g' | sort -u)
if [[ "$help_options" != "$page_options" ]]; then
    echo "FAIL: the options of --help and of the man page differ (< --help, > man page):"
    diff <(echo "$help_options") <(echo "$page_options") || true
    failed=1
fi
exit $failed
