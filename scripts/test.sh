#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Hourwell developers
# SPDX-License-Identifier: MIT
# Installs what is missing, builds and runs every test: the suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, short bounded fuzz runs, and the suite itself. The end-to-end tests get an Xvfb
# server of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
jobs=$(nproc)
in_xvfb() { xvfb-run -a -s "-screen 0 1440x900x24 -nolisten tcp" "$@"; }

bash scripts/build.sh build-asan -DHOURWELL_SANITIZE=ON
(
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
    cd build-asan && in_xvfb ctest --output-on-failure -j "$jobs"
)

CC=clang CXX=clang++ TARGETS="fuzz_table fuzz_settings" bash scripts/build.sh build-fuzz -DHOURWELL_FUZZ=ON
(cd build-fuzz && ctest --output-on-failure -L fuzz -j 2)

bash scripts/build.sh build
(cd build && in_xvfb ctest --output-on-failure -j "$jobs")
