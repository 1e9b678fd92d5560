// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The Change Font command: a font dialog that previews in every window.

#include "app/Hourwell.h"
#include "app/MainWindow.h"
#include "commands/appearance.h"

#include <QApplication>
#include <QFontDialog>

namespace hourwell {

void MainWindow::change_app_font()
{
    auto *dialog = new QFontDialog(font, this);
    fdialog = dialog;
    dialog->setWindowTitle(QStringLiteral("Change ") + _app_name + QStringLiteral(" Font"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // An earlier dialog may be destroyed while a later one is open, so it clears fdialog only if it still points here.
    connect(dialog, &QObject::destroyed, this, [this, dialog] {
        if (fdialog == dialog)
            fdialog = nullptr;
    });
    connect(dialog, &QFontDialog::currentFontChanged, this, &MainWindow::preview_font);
    connect(dialog, &QDialog::finished, this, &MainWindow::fdialog_finished);
    dialog->open();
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
    // The dialog that finished, which need not be the one opened last.
    auto *dialog = qobject_cast<QFontDialog *>(sender());
    if (!dialog)
        dialog = fdialog;
    if (result == QDialog::Accepted && dialog)
        font = dialog->selectedFont();
    preview_font(font);
}

} // namespace hourwell
