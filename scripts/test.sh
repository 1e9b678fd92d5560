#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Hourwell developers
# SPDX-License-Identifier: MIT
# Installs what is missing, builds and runs every test; the end-to-end tests get an Xvfb server of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
cd build
xvfb-run -a -s "-screen 0 1440x900x24 -nolisten tcp" ctest --output-on-failure -j "$(nproc)"
