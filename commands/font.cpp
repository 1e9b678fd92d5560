// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The Change Font command: a font dialog that previews in every window.

#include "app/Hourwell.h"
#include "app/MainWindow.h"
#include "commands/appearance.h"

#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>

namespace hourwell {

namespace {

// The font as the font dialog can select it. The dialog looks the family and the style name up in its lists, and
// takes the first entry where one is not there: an alias family ("Sans Serif"), or a font without a style name
// whose regular style is not called "Normal" or "Regular" (DejaVu's is "Book"), would open at another font.
QFont selectable(const QFont &font)
{
    const QFontInfo matched(font);
    QFont resolved = font;
    resolved.setFamilies({matched.family()});
    if (resolved.styleName().isEmpty())
        resolved.setStyleName(matched.styleName());
    return resolved;
}

} // namespace

void MainWindow::change_app_font()
{
    const QFont initial = selectable(font);
    auto *dialog = new QFontDialog(initial, this);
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
    // Qt 6.4's dialog can lose its selection when it is first polished under a style sheet that sets a font, as the
    // window's own sheet does once a font was accepted, and then shows its first family and size. Set the font again.
    dialog->setCurrentFont(initial);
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
