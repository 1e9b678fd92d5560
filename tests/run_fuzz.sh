#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Hourwell developers
# SPDX-License-Identifier: MIT
# A bounded libFuzzer run: target, seconds, working corpus folder, seed folder.
set -euo pipefail
target=$1 seconds=$2 corpus=$3 seeds=$4
mkdir -p "$corpus"
cd "$corpus/.."
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
exec "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "$corpus" "$seeds"
