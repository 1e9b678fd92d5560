// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// STUB: to be written.
#include "commands/SimpleDialog.h"

#include "app/MainWindow.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace hourwell {
QSize simple_dialog_minimum_size(qsizetype, QSize) { return {}; }
QPoint beside_window_position(QPoint, QRect, QSize, QRect) { return {}; }
SimpleDialog::SimpleDialog(QWidget *parent, const QString &title, const QString &, bool) : QDialog(parent)
{
    setWindowTitle(title);
}
void SimpleDialog::show_beside_window(QWidget *) { show(); }
void MainWindow::help() { help_dialog->show_beside_window(this); }
} // namespace hourwell
