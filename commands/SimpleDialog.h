// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// The help dialog: an HTML text in a read-only browser, shown beside the main window, with its size and
// placement arithmetic as plain functions.

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QDialogButtonBox;
class QVBoxLayout;

namespace hourwell {

// Minimum size of the text browser for a text of n characters on a screen of the given available size.
QSize simple_dialog_minimum_size(qsizetype n, QSize screen);

// Top-left position of a dialog of frame size self_frame beside a window at window_pos with frame window_frame:
// on its right where it fits, else on its left, kept within the screen's available geometry.
QPoint beside_window_position(QPoint window_pos, QRect window_frame, QSize self_frame, QRect screen);

// An HTML text in a read-only browser above Ok (and Cancel when asked for).
class SimpleDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SimpleDialog)

public:
    explicit SimpleDialog(QWidget *parent = nullptr, const QString &title = QString(),
                          const QString &text = QStringLiteral("Text not specified."), bool cancel = false);

    void show_beside_window(QWidget *window = nullptr);

    QDialogButtonBox *buttonBox = nullptr;
    QVBoxLayout *layout = nullptr;
};

} // namespace hourwell
