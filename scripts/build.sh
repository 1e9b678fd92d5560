#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Hourwell developers
# SPDX-License-Identifier: MIT
# Configures and builds into build/ (or the folder given as $1, with any further CMake options). With TARGETS set,
# builds only those targets. The build type is RelWithDebInfo; a new folder gets Ninja, one configured before (by a
# plain "cmake -S . -B build", say) keeps its generator.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
generator=()
[ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
read -r -a targets <<< "${TARGETS:-}"
cmake --build "$dir" -j "$(nproc)" ${targets[@]+--target "${targets[@]}"}
