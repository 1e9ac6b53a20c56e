#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing Dialgleaner need, skipping those present.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libpoppler-cpp-dev libxml2-dev libleptonica-dev
    poppler-utils fonts-liberation
    libtesseract-dev tesseract-ocr-eng tesseract-ocr-osd
    libgmime-3.0-dev libarchive-dev libgoogle-perftools-dev
    libphonenumber-dev libicu-dev libfreexl-dev
    # Outlook's mail stores, and the compound files of PowerPoint 97-2003; libpff's and libolecf's headers include
    # libbfio's, which their packages do not bring.
    libpff-dev libolecf-dev libbfio-dev
    antiword unrtf
    # msgconvert reads Outlook's .msg files; it names Email::Address only as a recommendation, which
    # --no-install-recommends below leaves out.
    libemail-outlook-message-perl libemail-address-perl
)
# Writing the documents of tests/data/olderkinds and tests/data/readers again (make.sh in each); the tests read the
# shipped ones.
if [[ "${1:-}" == "--test-documents" ]]; then
    packages+=(pandoc python3-openpyxl p7zip-full libreoffice-writer-nogui libreoffice-calc-nogui
        libreoffice-impress-nogui)
fi
# Making the Debian packages and checking them: their contents, the build's hardening flags (devscripts holds
# hardening-check), and that installing them leaves the default openers of file types as they were.
package_tools=(dpkg-dev file lintian blhc devscripts xdg-utils desktop-file-utils)
if [[ "${1:-}" == "--test" ]]; then
    packages+=(qpdf clang-format clang-tidy xvfb xauth clang desktop-file-utils ccache parallel python3 p7zip-full
        tesseract-ocr-deu pandoc python3-openpyxl python3-odf imagemagick)
    # The checks of what the package installs beside the programs: man pages, completion, AppStream metadata.
    packages+=(groff-base man-db zsh fish appstream "${package_tools[@]}")
fi
if [[ "${1:-}" == "--package" ]]; then
    packages+=("${package_tools[@]}")
fi
if [[ "${1:-}" == "--bench" ]]; then
    packages+=(qpdf pdfgrep time tesseract-ocr python3 pandoc python3-openpyxl docx2txt odt2txt xlsx2csv
        python3-phonenumbers catdoc libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-impress-nogui)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
