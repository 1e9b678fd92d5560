// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#include "app/Hourwell.h"

int main(int argc, char **argv)
{
    return hourwell::hourwell_main(argc, argv);
}
