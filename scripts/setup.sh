#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Hourwell developers
# SPDX-License-Identifier: MIT
# Installs what a fresh Debian 12 machine lacks to build, run and test Hourwell. Run as root.
set -euo pipefail

packages=(
    build-essential cmake ninja-build clang libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools qt6-gtk-platformtheme qt6-image-formats-plugins libgl-dev
    libbenchmark-dev
    xvfb xauth xdotool x11-utils imagemagick icnsutils
    trash-cli locales poppler-utils fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests read numbers under an English and a German locale.
need_gen=0
for loc in en_US.UTF-8 de_DE.UTF-8; do
    sed -i "s/^# *\(${loc} UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${loc} UTF-8" /etc/locale.gen || echo "${loc} UTF-8" >> /etc/locale.gen
    short=$(echo "$loc" | sed 's/UTF-8/utf8/')
    locale -a | grep -qx "$short" || need_gen=1
done
[ "$need_gen" = 0 ] || locale-gen
