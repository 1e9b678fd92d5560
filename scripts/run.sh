#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Hourwell developers
# SPDX-License-Identifier: MIT
# Installs what building and running needs, builds only the program and starts it from its build folder, where its
# icon lies. Arguments go to the program (DEBUG, MAKEHELP).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
TARGETS=Hourwell bash scripts/build.sh build
cd build
exec ./Hourwell "$@"
