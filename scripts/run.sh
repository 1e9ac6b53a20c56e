#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Dialgleaner and starts its window. Only the programs are built
# (scripts/build-programs.sh): the tests build in a folder of their own (scripts/test.sh), so neither command undoes
# the other's build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build-programs.sh build
exec build/bin/dialgleaner "$@"
