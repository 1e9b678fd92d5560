// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The window's menu actions with their shortcuts and status tips, and the menus that hold them.

#include "app/Hourwell.h"
#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace hourwell {

namespace {

// An action of the window with its text and status tip; the caller adds the rest.
QAction *make_action(QMainWindow *window, const QString &text, const QString &status_tip)
{
    // The window is the action's parent, so the action is deleted along with the window.
    auto *action = new QAction(text, window);
    action->setStatusTip(status_tip);
    return action;
}

} // namespace

void MainWindow::create_actions()
{
    // The status tips join _app_name into the text when they are built, so a later change to
    // _app_name does not reach them.
    print_act = make_action(this, QStringLiteral("&Print..."), "Print " + _app_name + "'s window");
    print_act->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    connect(print_act, &QAction::triggered, this, &MainWindow::file_print);

    // Print Preview gets no shortcut and is reached only from the File menu.
    print_preview_act =
        make_action(this, QStringLiteral("Print Preview"), "Preview and print " + _app_name + "'s window");
    connect(print_preview_act, &QAction::triggered, this, &MainWindow::file_print_preview);

    print_pdf_act =
        make_action(this, QStringLiteral("&Export PDF..."), "Create a PDF file of " + _app_name + "'s window");
    // Ctrl+D goes to PDF export. Ctrl+P, Ctrl+Q, Ctrl+C and Ctrl+T go to the actions below, and
    // the same key must not be given to two actions.
    print_pdf_act->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    connect(print_pdf_act, &QAction::triggered, this, &MainWindow::file_print_pdf);

    exit_act = make_action(this, QStringLiteral("&Quit"), "Close the " + _app_name + " application");
    exit_act->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(exit_act, &QAction::triggered, this, &MainWindow::quit_app);

    // Ctrl+C here copies the whole window, as copy_window_to_clipboard does, not any selected
    // text.
    copy_act = make_action(this, QStringLiteral("&Copy"), "Copy " + _app_name + "'s window to the clipboard");
    copy_act->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    connect(copy_act, &QAction::triggered, this, &MainWindow::copy_window_to_clipboard);

    font_act =
        make_action(this, QStringLiteral("Change Fon&t..."), QStringLiteral("Set a font family, style and point size"));
    font_act->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    connect(font_act, &QAction::triggered, this, &MainWindow::change_app_font);

    help_act = make_action(this, QStringLiteral("&Help"), "Show " + _app_name + "'s Help box");
    // Help uses the keyboard's Help key, since Ctrl+H is not taken for it.
    help_act->setShortcut(QKeySequence(Qt::Key_Help));
    connect(help_act, &QAction::triggered, this, &MainWindow::help);

    // No shortcut: Ctrl+T belongs to Change Font, and an about box needs none.
    about_act = make_action(this, "&About " + _app_name, "Show " + _app_name + "'s About box");
    connect(about_act, &QAction::triggered, this, &MainWindow::about);

    about_qt_act = make_action(this, QStringLiteral("About &Qt"), QStringLiteral("Show the Qt library's About box"));
    // About Qt goes straight to QApplication's own slot, so MainWindow needs no member for it.
    connect(about_qt_act, &QAction::triggered, qApp, &QApplication::aboutQt);

    // Only these last two actions get a tooltip besides their status tip. Both open further steps,
    // as the ". . ." in their text shows.
    default_settings_act =
        make_action(this, "Set " + _app_name + " settings to factory defaults. . .", QStringLiteral("Set to defaults"));
    default_settings_act->setToolTip(QStringLiteral("set to defaults"));
    connect(default_settings_act, &QAction::triggered, this, &MainWindow::set_to_defaults);

    // The pointer is named uninstall_qt_act, but it is connected to show_uninstall for the program
    // itself.
    uninstall_qt_act = make_action(this, "Uninstall " + _app_name + ". . .", "Uninstall " + _app_name);
    uninstall_qt_act->setToolTip("Uninstall " + _app_name);
    connect(uninstall_qt_act, &QAction::triggered, this, &MainWindow::show_uninstall);
}

// Must run after create_actions, because it adds the action pointers that create_actions sets, and
// these are null before it runs.
void MainWindow::create_menus()
{
    // QMainWindow::menuBar creates the bar on its first call, so no bar needs to exist beforehand.
    QMenuBar *bar = menuBar();

    fileMenu = bar->addMenu(QStringLiteral("&File"));
    fileMenu->addAction(print_preview_act);
    fileMenu->addAction(print_act);
    fileMenu->addAction(print_pdf_act);
    // A null "before" places the separator at the end, which sets Quit apart from the three print
    // actions.
    fileMenu->insertSeparator(nullptr);
    fileMenu->addAction(exit_act);

    editMenu = bar->addMenu(QStringLiteral("&Edit"));
    editMenu->addAction(copy_act);
    editMenu->addAction(font_act);

    helpMenu = bar->addMenu(QStringLiteral("&Help"));
    helpMenu->addAction(help_act);
    helpMenu->addAction(about_act);
    helpMenu->addAction(about_qt_act);
    // The reset and uninstall entries sit in the Help menu, after the two About boxes.
    helpMenu->addAction(default_settings_act);
    helpMenu->addAction(uninstall_qt_act);
}

} // namespace hourwell
