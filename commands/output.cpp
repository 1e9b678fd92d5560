// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// STUB: to be written.
#include "commands/output.h"

#include "app/MainWindow.h"

namespace hourwell {
QString pdf_name_with_extension(const QString &name) { return name; }
void MainWindow::print_(QPrinter *) {}
void MainWindow::file_print() {}
void MainWindow::file_print_preview() {}
void MainWindow::file_print_pdf() {}
void MainWindow::copy_window_to_clipboard() {}
} // namespace hourwell
