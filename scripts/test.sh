#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Dialgleaner with its tests and runs every test.
# Extra arguments go to cmake's configure step (for example -DDIALGLEANER_SANITIZE=ON). The build goes to
# build-tests/ (or $DIALGLEANER_BUILD_DIR), apart from the one scripts/run.sh makes.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${DIALGLEANER_BUILD_DIR:-build-tests}"
scripts/install-deps.sh --test
# The tests run with the C library's buffer checks and the C++ library's own assertions, built as Debian builds
# its packages, so that scripts/package.sh can pack this build as it is.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIALGLEANER_WERROR=ON \
    -DDIALGLEANER_HARDEN=ON -DDIALGLEANER_DEBIAN_FLAGS=ON "$@"
cmake --build "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
