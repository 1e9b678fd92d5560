// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#include "app/Hourwell.h"
#include "app/MainWindow.h"
#include "commands/appearance.h"

#include <QApplication>
#include <QFontDialog>

namespace hourwell {

void MainWindow::change_app_font()
{
    fdialog = new QFontDialog(font, this);
    fdialog->setWindowTitle(QStringLiteral("Change ") + _app_name + QStringLiteral(" Font"));
    fdialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(fdialog, &QObject::destroyed, this, [this] { fdialog = nullptr; });
    connect(fdialog, &QFontDialog::currentFontChanged, this, &MainWindow::preview_font);
    connect(fdialog, &QDialog::finished, this, &MainWindow::fdialog_finished);
    fdialog->open();
}

void MainWindow::preview_font(const QFont &font)
{
    setGroupBoxStyle(font);
    // Each window's own sheet carries the font; the application font stays what it was at start-up.
    const QString css = qfont_to_css(font);
    for (QWidget *window : QApplication::topLevelWidgets())
        window->setStyleSheet(css);
}

void MainWindow::fdialog_finished(int result)
{
    if (result == QDialog::Accepted)
        font = fdialog->selectedFont();
    preview_font(font);
}

} // namespace hourwell
