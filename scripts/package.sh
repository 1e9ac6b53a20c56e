#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package dialgleaner_VERSION_ARCH.deb into the build folder and prints its path (the only line on
# standard output; the build's own lines go to standard error).
# Usage: scripts/package.sh [build-dir]   (default: build-package, configured for /usr here; another folder, such as
# the one scripts/test.sh builds, is reconfigured for /usr and packed as it is built)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build-package}"
scripts/install-deps.sh --package >&2
# The flags of Debian's own builds: optimised, with the C library's buffer checks, bound at load time.
if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIALGLEANER_HARDEN=ON \
        -DDIALGLEANER_BUILD_TESTS=OFF -DDIALGLEANER_BUILD_BENCH=OFF >/dev/null
fi
cmake -S . -B "$build_dir" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build_dir" >&2
(cd "$build_dir" && cpack -G DEB >&2)
version=$(sed -n 's/^#define DIALGLEANER_VERSION "\(.*\)"$/\1/p' "$build_dir/src/generated/buildconfig.h")
deb="$build_dir/dialgleaner_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || { echo "cpack made no $deb" >&2; exit 1; }
echo "$deb"
