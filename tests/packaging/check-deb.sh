#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the built Debian packages dialgleaner-cli and dialgleaner: lintian finds no error, no warning and no
# misspelt word in the binaries; each package holds its own part (the command line needs neither Qt Widgets nor Qt
# Gui, nor anything of the window's package); the programs carry Debian's hardening; unpacked into scratch roots, the
# command line reads a sample alone, and the man pages, completion, desktop entry, AppStream metadata, icons and help
# pages lie where Debian's programs look for them; installing the desktop entry changes no default opener.
# Usage: check-deb.sh [--commands BUILD-COMMANDS-LOG] CLI-DEB WINDOW-DEB
#   (the log of the packed programs' compiler and linker commands, which scripts/package.sh leaves, is checked with
#   blhc)
set -euo pipefail
commands=""
if [[ "${1:-}" == "--commands" ]]; then
    commands=$2
    shift 2
fi
cli_deb=$(realpath "$1")
window_deb=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

for deb in "$cli_deb" "$window_deb"; do
    lintian --fail-on error,warning "$deb" || fail "lintian on $(basename "$deb")"
    spelling=$(lintian -I --tags spelling-error-in-binary "$deb" || true)
    [[ -z "$spelling" ]] || fail "lintian finds misspelt words in the binaries: $spelling"
done

field() { dpkg-deb --field "$1" "$2"; }
[[ $(field "$cli_deb" Package) == dialgleaner-cli ]] || fail "the first package is not dialgleaner-cli"
[[ $(field "$window_deb" Package) == dialgleaner ]] || fail "the second package is not dialgleaner"
version=$(field "$cli_deb" Version)
for deb in "$cli_deb" "$window_deb"; do
    [[ $(field "$deb" Section) == utils ]] || fail "section of $(basename "$deb"): $(field "$deb" Section)"
    field "$deb" Maintainer | grep -qv '\.invalid>' || fail "the maintainer's address is made up"
    field "$deb" Homepage | grep -q '\.invalid' && fail "the home page is made up"
done
cli_depends=$(field "$cli_deb" Depends)
grep -q 'libpoppler-cpp' <<<"$cli_depends" || fail "the libraries the command line links are not among its dependencies"
grep -qE 'libqt6(widgets|gui)' <<<"$cli_depends" && fail "the command line depends on Qt Widgets or Gui: $cli_depends"
grep -q 'poppler-utils' <<<"$cli_depends" && fail "pdftotext is a dependency, though only --converter pdftotext uses it"
grep -qw 'antiword' <<<"$cli_depends" || fail "antiword, which reads Word 97-2003 documents, is not a dependency"
grep -qw 'unrtf' <<<"$cli_depends" || fail "unrtf, which reads Rich Text documents, is not a dependency"
grep -qw 'libemail-outlook-message-perl' <<<"$cli_depends" ||
    fail "msgconvert, which reads Outlook messages, is not a dependency"
grep -qw 'poppler-utils' <<<"$(field "$cli_deb" Suggests)" || fail "pdftotext is not suggested"
for data in tesseract-ocr-eng tesseract-ocr-osd; do
    grep -qw "$data" <<<"$(field "$cli_deb" Recommends)" || fail "$data is not recommended"
done
field "$window_deb" Depends | grep -qF "dialgleaner-cli (= $version)" ||
    fail "the window's package does not depend on the command line's of its version: $(field "$window_deb" Depends)"
field "$window_deb" Depends | grep -q 'libqt6widgets6' || fail "the window's package does not depend on Qt Widgets"

roots=$(mktemp -d)
trap 'rm -rf "$roots"' EXIT
dpkg -x "$cli_deb" "$roots/cli"
dpkg -x "$cli_deb" "$roots/both"
dpkg -x "$window_deb" "$roots/both"
usr="$roots/both/usr"

cli_files=$(dpkg-deb --fsys-tarfile "$cli_deb" | tar -t)
window_files=$(dpkg-deb --fsys-tarfile "$window_deb" | tar -t)
in_package() { # deb path: whether the package holds ./usr/path
    if [[ $1 == "$cli_deb" ]]; then
        grep -qxF "./usr/$2" <<<"$cli_files"
    else
        grep -qxF "./usr/$2" <<<"$window_files"
    fi
}
for file in bin/dialgleaner-cli libexec/dialgleaner/dialgleaner-reader libexec/dialgleaner/dialgleaner-ocr.so \
    share/man/man1/dialgleaner-cli.1.gz share/bash-completion/completions/dialgleaner-cli \
    share/zsh/vendor-completions/_dialgleaner-cli share/fish/vendor_completions.d/dialgleaner-cli.fish \
    share/doc/dialgleaner-cli/copyright share/doc/dialgleaner-cli/changelog.gz; do
    in_package "$cli_deb" "$file" || fail "dialgleaner-cli has no $file"
    in_package "$window_deb" "$file" && fail "dialgleaner holds $file, which is dialgleaner-cli's"
done
for file in bin/dialgleaner share/man/man1/dialgleaner.1.gz share/applications/dialgleaner.desktop \
    share/metainfo/com.marrowfen.Dialgleaner.metainfo.xml share/icons/hicolor/scalable/apps/dialgleaner.svg \
    share/dialgleaner/help/formatphone.html share/dialgleaner/help/excelphone.html \
    "share/dialgleaner/Samples/Sample phone list.pdf" share/doc/dialgleaner/copyright \
    share/doc/dialgleaner/changelog.gz; do
    in_package "$window_deb" "$file" || fail "dialgleaner has no $file"
    in_package "$cli_deb" "$file" && fail "dialgleaner-cli holds $file, which is dialgleaner's"
done
grep -q '^\./usr/share/doc/.*\.html$' <<<"$window_files" &&
    fail "help pages lie in /usr/share/doc, which a program may not read at run time"
# The window looks for its help pages in the folder they are installed to (a path it holds in UTF-16).
grep -q 'share/dialgleaner/help' <<<"$(strings -e l "$usr/bin/dialgleaner")" ||
    fail "the window does not look for its help pages in /usr/share/dialgleaner/help"
grep -rqa 'dialgleaner\.invalid' "$usr" && fail "the packages name a made-up .invalid address"

# The command line alone (its package only) reads a sample; its settings and caches go to a folder of its own.
found=$(HOME="$roots/home" XDG_CONFIG_HOME="$roots/home/config" XDG_CACHE_HOME="$roots/home/cache" \
    "$roots/cli/usr/bin/dialgleaner-cli" -l 7,10 "$usr/share/dialgleaner/Samples/Sample phone list.pdf") ||
    fail "the installed dialgleaner-cli failed"
grep -qx 8552880 <<<"$found" && grep -qx 3556505551 <<<"$found" ||
    fail "the installed dialgleaner-cli did not find the sample's numbers; it printed: $found"
HOME="$roots/home" "$roots/cli/usr/bin/dialgleaner-cli" --version | grep -q 'GNU GPL version 3 or later' ||
    fail "--version names no licence"

# Debian's hardening in every program: position independent, stack protector, fortified functions, read-only
# relocations bound at load time. Control-flow protection is not among Debian 12's build flags. The recognition
# module calls memcpy, memmove and memset only where the compiler cannot know the buffer's size, so none of its calls
# can be fortified; that it is built with _FORTIFY_SOURCE is what blhc checks below.
for program in bin/dialgleaner bin/dialgleaner-cli libexec/dialgleaner/dialgleaner-reader \
    libexec/dialgleaner/dialgleaner-ocr.so; do
    skip=(--nocfprotection)
    [[ $program == *.so ]] && skip+=(--nofortify)
    said=$(hardening-check "${skip[@]}" "$usr/$program" 2>&1) || fail "hardening-check on $program: $said"
done
if [[ -n "$commands" ]]; then
    said=$(blhc "$commands" 2>&1) || fail "blhc finds flags missing in the build: $said"
fi

HOME="$roots/home" "$here/check-manpages.sh" "$usr/bin/dialgleaner-cli" "$usr/share/man/man1/dialgleaner.1.gz" \
    "$usr/share/man/man1/dialgleaner-cli.1.gz" || failed=1
HOME="$roots/home" "$here/check-completion.sh" "$usr/bin/dialgleaner-cli" \
    "$usr/share/bash-completion/completions/dialgleaner-cli" "$usr/share/zsh/vendor-completions/_dialgleaner-cli" \
    "$usr/share/fish/vendor_completions.d/dialgleaner-cli.fish" || failed=1
"$here/check-desktop.sh" "$usr" || failed=1
"$here/check-default-opener.sh" "$usr/share/applications" || failed=1

[[ $failed -eq 0 ]] && echo "$(basename "$cli_deb") and $(basename "$window_deb"): lintian clean, unpacked and checked"
exit $failed
