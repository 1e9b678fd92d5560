#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Hourwell developers
# SPDX-License-Identifier: MIT
# Installs what is missing, builds and starts Hourwell from its build folder, where its icon lies.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
cd build
exec ./Hourwell "$@"
