#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages dialgleaner-cli_VERSION_ARCH.deb and dialgleaner_VERSION_ARCH.deb into the build folder
# and prints their paths (the only lines on standard output; the build's own lines go to standard error). Beside them
# it leaves build-commands.log, the compiler and linker commands of the packed programs, for blhc.
# Usage: scripts/package.sh [build-dir]   (default: build-package, configured for /usr here; another folder, such as
# the one scripts/test.sh builds, is reconfigured for /usr and packed as it is built)
# The package's maintainer is the build's DIALGLEANER_MAINTAINER, else Marrowfen at DIALGLEANER_SUPPORT_EMAIL, else
# DEBFULLNAME <DEBEMAIL> of the environment, as Debian's own tools take it.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build-package}"
scripts/install-deps.sh --package >&2
# The flags of Debian's own builds (dpkg-buildflags), with the C library's buffer checks at their highest level,
# bound at load time.
if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIALGLEANER_HARDEN=ON \
        -DDIALGLEANER_BUILD_TESTS=OFF -DDIALGLEANER_BUILD_BENCH=OFF >/dev/null
fi
cmake -S . -B "$build_dir" -DCMAKE_INSTALL_PREFIX=/usr -DDIALGLEANER_DEBIAN_FLAGS=ON >/dev/null
contact=$(sed -n 's/^set(CPACK_PACKAGE_CONTACT "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")
if [[ -z "$contact" ]]; then
    echo "The package needs a maintainer: configure with -DDIALGLEANER_MAINTAINER=\"Name <address>\"" \
        "or -DDIALGLEANER_SUPPORT_EMAIL=ADDRESS, or set DEBEMAIL (and DEBFULLNAME)." >&2
    exit 1
fi
cmake --build "$build_dir" >&2
programs=(dialgleaner dialgleaner-cli dialgleaner-reader dialgleaner-ocr)
if [[ -f "$build_dir/build.ninja" ]]; then
    { echo "dpkg-buildpackage: info: host architecture $(dpkg --print-architecture)"
      ninja -C "$build_dir" -t commands "${programs[@]}"; } >"$build_dir/build-commands.log"
fi
(cd "$build_dir" && cpack -G DEB >&2)
version=$(sed -n 's/^#define DIALGLEANER_VERSION "\(.*\)"$/\1/p' "$build_dir/src/generated/buildconfig.h")
for package in dialgleaner-cli dialgleaner; do
    deb="$build_dir/${package}_${version}_$(dpkg --print-architecture).deb"
    [[ -f "$deb" ]] || { echo "cpack made no $deb" >&2; exit 1; }
    echo "$deb"
done
