// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// STUB: to be written.
#include "app/MainWindow.h"

namespace hourwell {
void MainWindow::change_app_font() {}
void MainWindow::preview_font(const QFont &) {}
void MainWindow::fdialog_finished(int) {}
} // namespace hourwell
