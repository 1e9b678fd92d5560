// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// STUB: to be written.
#include "commands/appearance.h"

#include "app/MainWindow.h"

namespace hourwell {
QString qfont_to_css(const QFont &) { return {}; }
QString group_box_style_template() { return {}; }
QString group_box_style_sheet(const QString &gb_style, const QFont &) { return gb_style; }
bool MainWindow::is_system_dark_mode() const { return false; }
void MainWindow::set_color_appearance() {}
void MainWindow::setGroupBoxStyle(const QFont &) { GBfirst_time = false; }
} // namespace hourwell
