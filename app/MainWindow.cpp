// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// MainWindow's core: construction, quitting, centring and error reporting, with the placement arithmetic
// of placement.h.

#include "app/MainWindow.h"

#include "app/Hourwell.h"
#include "app/placement.h"
#include "commands/SimpleDialog.h"

#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace hourwell {

// Example: a 800×600 window on a 1920×1080 screen gives x = 560 and y = 240. When the window is at
// least as wide or tall as the screen, that axis falls back to 100. The result comes from the
// screen's size only, then is raised to at least its top-left corner. So on a screen starting at x
// = 1920, the example's x of 560 becomes 1920.
QPoint centred_position(QSize window, QRect screen)
{
    int x = floor_div(screen.width() - window.width(), 2);
    if (x + window.width() >= screen.right())
        x = 100;
    int y = floor_div(screen.height() - window.height(), 2);
    if (y + window.height() >= screen.bottom())
        y = 100;
    return {std::max(x, screen.left()), std::max(y, screen.top())};
}

QSize size_within(QSize size, QRect available)
{
    // An empty area means no screen is known, so the size is left unchanged rather than shrunk to
    // nothing.
    return available.isEmpty() ? size : size.boundedTo(available.size());
}

QRect opening_screen_area(QPoint position)
{
    // A position that lies on no screen falls back to the primary screen. With no screens at all,
    // the result is an empty rectangle, which size_within treats as no limit.
    const QScreen *screen = QGuiApplication::screenAt(position);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

MainWindow::MainWindow() : QMainWindow(nullptr)
{
    // Builds the form on the window itself. This must happen before any widget member such as
    // dateEditBirthdate is used below.
    setupUi(this);
    setWindowTitle(_T("MainWindow", _app_name.toUtf8().constData()) + QStringLiteral(" v") + _release);
    icon = QIcon(_iconFile);
    QApplication::setWindowIcon(icon);
    GBfirst_time = true;
    show_first_help = true;
    create_actions();
    create_menus();
    writePreferences = true;
    settings = std::make_unique<QSettings>();
    // Settings are read before the font is applied, because they set the font member that is
    // passed on to the application.
    initialize_from_settings();
    QApplication::setFont(font);
    connect(dateEditBirthdate, &QDateEdit::dateChanged, this, &MainWindow::settings_changed);
    connect(radioButtonMale, &QRadioButton::toggled, this, &MainWindow::settings_changed);
    connect(helpButton, &QPushButton::clicked, this, &MainWindow::help);
    set_color_appearance();
    setGroupBoxStyle(font);
    help_dialog = new SimpleDialog(this, _app_name + QStringLiteral(" Help"), _help_text, false);
    help_dialog->activateWindow();
    try {
        // If the model cannot be built, show_error with exit ends the process. Only when a test's
        // exit function returns does the return below run, and then no update timer is started.
        life_expect = std::make_unique<LifeExpectancy>();
    } catch (const std::exception &e) {
        show_error(QStringLiteral("LifeExpectancy.LifeExpectancy() failed: ") + QString::fromUtf8(e.what()) + '.',
                   true);
        return;
    }
    update_ui_timer = new QTimer(this);
    connect(update_ui_timer, &QTimer::timeout, this, &MainWindow::update_ui);
    update_ui_timer->start(1000);
    // Writes the settings once at start-up, before the first update runs.
    write_settings();
    update_ui();
}

MainWindow::~MainWindow()
{
    // Each font dialog's destroyed() handler clears fdialog, so delete the dialogs while this is still a MainWindow.
    qDeleteAll(findChildren<QFontDialog *>(QString(), Qt::FindDirectChildrenOnly));
}

void MainWindow::quit_app()
{
    // Ctrl+Q calls this and aboutToQuit then calls it again. Write only once, so that a lock another process never
    // releases delays the quit by a single lock wait.
    if (writePreferences && !quit_write_tried) {
        quit_write_tried = true;
        write_settings();
    }
    help_dialog->close();
    close();
}

void MainWindow::center_window(QWidget *window)
{
    if (!window)
        return;
    // The screen geometry is read before showNormal, and showNormal comes before the move, so the
    // window is restored from maximised or minimised before it is placed.
    const QRect scn_geo = window->screen()->availableGeometry();
    window->showNormal();
    window->raise();
    window->move(centred_position(window->size(), scn_geo));
}

void MainWindow::changeEvent(QEvent *event)
{
    // Recolours on a theme change, then still passes the event to QMainWindow.
    if (event->type() == QEvent::ThemeChange)
        set_color_appearance();
    QMainWindow::changeEvent(event);
}

void MainWindow::show_error(const QString &s, bool exit)
{
    const QString dashes(79, '-');
    // The error is logged before the modal box is shown, so the record exists even if the box
    // never returns.
    log_error('\n' + dashes + '\n' + _app_name + QStringLiteral(": ") + s + '\n' + dashes);
    QString text = QStringLiteral("<b>Error:</b><br>") + s;
    if (exit)
        text += QStringLiteral("<br><br>Click Ok to close ") + _app_name + '.';
    QMessageBox box(QMessageBox::Critical, _app_name + QStringLiteral(" Error"), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::RichText);
    box.exec();
    // Exits only after the user dismisses the box, through exit_process, which a test can replace.
    if (exit) {
        std::fprintf(stderr, "Exit via %s.show_error()\n", _app_name.toUtf8().constData());
        exit_process(1);
    }
}

} // namespace hourwell
