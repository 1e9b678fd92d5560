// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The program's entry point; hourwell_main() does the rest.

#include "app/Hourwell.h"

int main(int argc, char **argv)
{
    return hourwell::hourwell_main(argc, argv);
}
