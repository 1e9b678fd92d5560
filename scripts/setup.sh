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
    trash-cli locales poppler-utils fonts-dejavu-core acl dosfstools fusefat faketime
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

# The tests read and show numbers under these locales, among them some whose separators are not one
# ASCII byte (Pashto's Arabic decimal point, French's narrow no-break space) and one that is not UTF-8.
locales=("en_US.UTF-8 UTF-8" "de_DE.UTF-8 UTF-8" "fr_FR.UTF-8 UTF-8" "ps_AF.UTF-8 UTF-8" "fr_FR.ISO-8859-1 ISO-8859-1")
need_gen=0
for entry in "${locales[@]}"; do
    grep -qxF "$entry" /etc/locale.gen || echo "$entry" >> /etc/locale.gen
    name=${entry%% *}
    short=$(echo "${name%%.*}.${name#*.}" | tr 'A-Z' 'a-z' | sed 's/-//g')
    locale -a | tr 'A-Z' 'a-z' | grep -qx "$short" || need_gen=1
done
[ "$need_gen" = 0 ] || locale-gen
