#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The first run's wait: how long a clean clone takes to build what scripts/run.sh starts, against the route it
# replaced (the whole tree, tests and benchmark helpers included, as RelWithDebInfo, into one build/). Both builds are
# cold: a fresh clone of HEAD each, no ccache, the packages already installed. Goal: at most a third of the old time.
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/common.sh
require_tools git cmake ninja

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

seconds() { # command... (run in a fresh clone)
    local clone began
    clone=$(mktemp -d -p "$scratch")
    git clone -q --no-hardlinks . "$clone"
    began=$(date +%s.%N)
    (cd "$clone" && env -u CMAKE_CXX_COMPILER_LAUNCHER "$@") >/dev/null || { echo "failed: $*" >&2; return 1; }
    echo "$(date +%s.%N) - $began" | bc
}

echo "== the old route: everything as RelWithDebInfo ($(nproc) cores)"
old=$(seconds sh -c 'cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build')
echo "== scripts/build-programs.sh, which scripts/run.sh calls"
new=$(seconds scripts/build-programs.sh build)

printf '%-44s %8.1f s\n' "old route (configure and build all)" "$old" "scripts/build-programs.sh" "$new"
printf 'ratio new/old: %.2f (goal: under 0.33)\n' "$(echo "$new / $old" | bc -l)"
