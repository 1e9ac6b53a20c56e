#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks a built dialgleaner .deb: lintian finds no error and no warning; unpacked
# into a scratch root, the command line reads a sample, and the man pages, completion, desktop entry, AppStream
# metadata, icons and guidance pages lie where Debian's programs look for them.
# Usage: check-deb.sh DEB
set -euo pipefail
deb=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

lintian --fail-on error,warning "$deb" || fail "lintian"

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Section) == utils ]] || fail "section: $(field Section)"
field Depends | grep -q 'libpoppler-cpp' || fail "the libraries the programs link are not among the dependencies"
field Depends | grep -q 'poppler-utils' || fail "pdftotext is not among the dependencies"
field Depends | grep -q 'antiword' || fail "antiword, which reads Word 97-2003 documents, is not among the dependencies"
field Depends | grep -q 'unrtf' || fail "unrtf, which reads Rich Text documents, is not among the dependencies"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
usr="$root/usr"

# Settings and caches of the installed program go to a folder of its own, never the user's.
found=$(HOME="$root/home" XDG_CONFIG_HOME="$root/home/config" "$usr/bin/dialgleaner-cli" -l 7,10 \
    "$usr/share/dialgleaner/Samples/Sample phone list.pdf") || fail "the installed dialgleaner-cli failed"
grep -qx 8552880 <<<"$found" && grep -qx 3556505551 <<<"$found" ||
    fail "the installed dialgleaner-cli did not find the sample's numbers; it printed: $found"
HOME="$root/home" "$usr/bin/dialgleaner-cli" --version | grep -q 'GNU GPL version 3 or later' ||
    fail "--version names no licence"

for file in \
    share/man/man1/dialgleaner.1.gz share/man/man1/dialgleaner-cli.1.gz \
    share/bash-completion/completions/dialgleaner-cli \
    share/zsh/vendor-completions/_dialgleaner-cli \
    share/fish/vendor_completions.d/dialgleaner-cli.fish \
    share/doc/dialgleaner/copyright share/doc/dialgleaner/changelog.gz \
    share/doc/dialgleaner/formatphone.html share/doc/dialgleaner/excelphone.html \
    libexec/dialgleaner/dialgleaner-reader libexec/dialgleaner/dialgleaner-ocr.so; do
    [[ -s "$usr/$file" ]] || fail "the package has no $file"
done

HOME="$root/home" "$here/check-manpages.sh" "$usr/bin/dialgleaner-cli" "$usr/share/man/man1/dialgleaner.1.gz" \
    "$usr/share/man/man1/dialgleaner-cli.1.gz" || failed=1
HOME="$root/home" "$here/check-completion.sh" "$usr/bin/dialgleaner-cli" \
    "$usr/share/bash-completion/completions/dialgleaner-cli" "$usr/share/zsh/vendor-completions/_dialgleaner-cli" \
    "$usr/share/fish/vendor_completions.d/dialgleaner-cli.fish" || failed=1
"$here/check-desktop.sh" "$usr" || failed=1

[[ $failed -eq 0 ]] && echo "$(basename "$deb"): lintian clean, unpacked and checked"
exit $failed
