// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// MainWindow is the one window of Hourwell and holds all of its run-time state. The form (Ui_MainWindow)
// is built on the window itself, so every widget is a member. The core (construction, quitting, error
// reporting, the once-a-second update and the settings store) lives in app/; the menu commands, the window
// image output, appearance and font choice, the help dialog and uninstalling live in commands/, one file
// per concern. Rules with arithmetic in them are free functions beside the code that uses them, so that
// tests can feed them plain values. The model (LifeExpectancy) knows nothing of Qt widgets.

#include "app/settings_file.h"
#include "model/LifeExpectancy.h"
#include "ui/ui_mainwindow.h"

#include <QFont>
#include <QIcon>
#include <QMainWindow>
#include <QSettings>
#include <QString>
#include <memory>

class QAction;
class QFontDialog;
class QMenu;
class QPrinter;
class QTimer;

namespace hourwell {

class SimpleDialog;

class MainWindow : public QMainWindow, public Ui_MainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    MainWindow();
    ~MainWindow() override;

    void center_window(QWidget *window);
    void show_error(const QString &s, bool exit = false);

    QStringList read_settings();
    void initialize_from_settings();
    void write_settings(int ms_delay = 0);
    // Every key an immediate write stores, with the values the window holds now, in the order they are written.
    SettingsValues settings_values() const;
    void retry_write_later();

    void create_actions();
    void create_menus();

    bool is_system_dark_mode() const;
    void set_color_appearance();
    void setGroupBoxStyle(const QFont &font);

    void print_(QPrinter *printer);
    // The uninstall command with its folder and tool as parameters; the slot passes the real ones.
    void uninstall(const QString &applications_dir, const QString &trash_tool);

public slots:
    void quit_app();
    void update_ui();
    void settings_changed();
    void set_to_defaults();
    void change_app_font();
    void preview_font(const QFont &font);
    void fdialog_finished(int result);
    void help();
    void show_uninstall();
    void about();
    void file_print();
    void file_print_preview();
    void file_print_pdf();
    void copy_window_to_clipboard();

signals:
    // Emitted after each immediate write of the settings.
    void settings_written();

protected:
    void changeEvent(QEvent *event) override;

public:
    QIcon icon;
    bool GBfirst_time = true;
    bool show_first_help = true;
    bool writePreferences = true;
    bool quit_write_tried = false; // the quit's one write has been tried
    std::unique_ptr<QSettings> settings;
    SimpleDialog *help_dialog = nullptr;
    std::unique_ptr<LifeExpectancy> life_expect;
    QTimer *update_ui_timer = nullptr;
    QTimer *settings_timer = nullptr;       // null until the first delayed write and after each immediate one
    QTimer *settings_retry_timer = nullptr; // null until a write first finds the file locked
    int sex = -1;                           // -1 until the first update
    QFont font;                             // the user's font; not QWidget::font()
    QString pdf_dir_and_file_name;

    QAction *print_act = nullptr;
    QAction *print_preview_act = nullptr;
    QAction *print_pdf_act = nullptr;
    QAction *exit_act = nullptr;
    QAction *copy_act = nullptr;
    QAction *font_act = nullptr;
    QAction *help_act = nullptr;
    QAction *about_act = nullptr;
    QAction *about_qt_act = nullptr;
    QAction *default_settings_act = nullptr;
    QAction *uninstall_qt_act = nullptr;

    QMenu *fileMenu = nullptr;
    QMenu *editMenu = nullptr;
    QMenu *helpMenu = nullptr;

    QString GBstyle;
    QFontDialog *fdialog = nullptr;
    std::unique_ptr<QPrinter> printer;
};

} // namespace hourwell
