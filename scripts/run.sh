#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Dialgleaner and starts its window. Only the programs are built (the window, the
# command line, the reader worker and its recognition module): the tests build in a folder of their own
# (scripts/test.sh), so neither command undoes the other's build. A Release build: without debug information to
# write, the programs build in a fifth less time, and the window opens sooner.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIALGLEANER_BUILD_TESTS=OFF \
    -DDIALGLEANER_BUILD_BENCH=OFF
cmake --build build
exec build/bin/dialgleaner "$@"
