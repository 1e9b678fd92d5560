#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Hourwell developers
# SPDX-License-Identifier: MIT
# Installs what a fresh Debian 12 machine lacks, as root: "setup.sh run" what building and running Hourwell needs,
# "setup.sh test" (the default) that and what the tests, the sanitizer and fuzz builds and the benchmarks need.
set -euo pipefail
what=${1:-test}

# qt6-base-dev brings moc (qt6-base-dev-tools), the OpenGL headers Qt's CMake files look for (libgl-dev), the
# X11 platform plugin and Qt Test, which the configure step finds even when only the program is built.
run_packages=(
    build-essential cmake ninja-build
    qt6-base-dev qt6-image-formats-plugins qt6-gtk-platformtheme
    trash-cli fonts-dejavu-core
)
test_packages=(
    clang libclang-rt-14-dev
    xvfb xauth xdotool x11-utils imagemagick icnsutils
    locales poppler-utils acl dosfstools fusefat faketime
)
case $what in
run) packages=("${run_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
*)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
[ "$what" = test ] || exit 0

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
