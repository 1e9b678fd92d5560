// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// STUB: to be written.
#include "commands/uninstall.h"

#include "app/MainWindow.h"

namespace hourwell {
bool remove_recursively(const QString &) { return false; }
bool run_tool(const QString &, const QStringList &) { return false; }
void MainWindow::about() {}
void MainWindow::show_uninstall() {}
void MainWindow::uninstall(const QString &, const QString &) {}
} // namespace hourwell
