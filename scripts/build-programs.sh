#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the programs alone (the window, the command line, the reader worker and its recognition module) into build/,
# or the folder given first; further arguments go to cmake's configure step. Built for a short wait: optimised as
# Debian builds are (-O2, no debug information to write) and with Qt's headers precompiled, the programs build in a
# little under a quarter of the time the whole build with its tests takes.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build}"
shift || true
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
    -DDIALGLEANER_PRECOMPILE_HEADERS=ON -DDIALGLEANER_BUILD_TESTS=OFF -DDIALGLEANER_BUILD_BENCH=OFF "$@"
cmake --build "$build_dir"
