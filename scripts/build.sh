#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Hourwell developers
# SPDX-License-Identifier: MIT
# Configures and builds into build/ (or the folder given as $1, with any further CMake options).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$dir" -j "$(nproc)"
