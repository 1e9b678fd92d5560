// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The help dialog and the Help command that shows it.

#include "commands/SimpleDialog.h"

#include "app/MainWindow.h"
#include "app/placement.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace hourwell {

// Example: n = 400 gives sqrt 20, so width = 7 * 20 = 140 and height = 1.2 * 140 = 168, far under
// the caps on a 1920x1080 screen. Width grows with the square root of n, so the area grows about
// in step with the text length.
QSize simple_dialog_minimum_size(qsizetype n, QSize screen)
{
    // Roughly square for short texts, never more than a third of the screen wide or half of it high.
    const double width = std::min(7.0 * std::floor(std::sqrt(double(n))), screen.width() / 3.0);
    const double height = std::min(std::floor(1.2 * width), screen.height() / 2.0);
    return {int(std::floor(width)), int(std::floor(height))};
}

QPoint beside_window_position(QPoint window_pos, QRect window_frame, QSize self_frame, QRect screen)
{
    // The dialog starts one pixel right of the window's frame. If its right edge would reach
    // screen.right(), it goes one pixel left of window_pos instead. Example: window at x 100, 400
    // wide, dialog 300 wide: x = 501, which ends at 801, so it stays on the right.
    int x = window_pos.x() + window_frame.width() + 1;
    if (x + self_frame.width() >= screen.right())
        x = window_pos.x() - self_frame.width() - 1;
    int y = window_pos.y() + floor_div(window_frame.height() - self_frame.height(), 2);
    // Left and top are clamped first and the bottom is pulled up afterwards, so a dialog taller
    // than the screen ends with its bottom on screen and its top above screen.top().
    x = std::max(x, screen.left());
    y = std::max(y, screen.top());
    if (y + self_frame.height() >= screen.bottom())
        y = screen.bottom() - self_frame.height();
    return {x, y};
}

SimpleDialog::SimpleDialog(QWidget *parent, const QString &title, const QString &text, bool cancel) : QDialog(parent)
{
    setFont(QFont());
    if (!title.isEmpty())
        setWindowTitle(title);
    buttonBox =
        new QDialogButtonBox(cancel ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Ok, this);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    if (cancel)
        connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The cap comes from the screen the dialog is on when it is built, not the one it is later
    // shown beside.
    const QSize screen_size = screen()->availableGeometry().size();

    auto *browser = new QTextBrowser(this);
    browser->setOpenExternalLinks(true);
    // The length is counted in UCS-4 code points, so a character outside the BMP counts once, not
    // twice.
    browser->setMinimumSize(simple_dialog_minimum_size(text.toUcs4().size(), screen_size));
    browser->setReadOnly(true);
    browser->setAutoFormatting(QTextEdit::AutoAll);
    browser->setText(text);

    layout = new QVBoxLayout;
    layout->addWidget(browser);
    layout->addWidget(buttonBox);
    setLayout(layout);
}

void SimpleDialog::show_beside_window(QWidget *window)
{
    // With no window to sit beside, the dialog goes to a fixed spot.
    if (!window) {
        show();
        move(100, 100);
        return;
    }
    const QRect scn_geo = window->screen()->availableGeometry();
    // The dialog is shown before it is placed, so the frame size passed to beside_window_position
    // is the size of the shown dialog.
    showNormal();
    move(beside_window_position(window->pos(), window->frameGeometry(), frameGeometry().size(), scn_geo));
}

void MainWindow::help()
{
    // A dialog that is already open, minimised or maximised is restored and raised where it is
    // rather than moved again.
    if (help_dialog->isVisible() || help_dialog->isMinimized() || help_dialog->isMaximized()) {
        help_dialog->showNormal();
        help_dialog->raise();
        return;
    }
    help_dialog->show_beside_window(this);
}

} // namespace hourwell
