// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// STUB: to be written.
#include "app/MainWindow.h"

namespace hourwell {
void MainWindow::create_actions() {}
void MainWindow::create_menus() {}
} // namespace hourwell
