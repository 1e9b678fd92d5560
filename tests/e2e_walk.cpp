// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// A user's walk through the real program in an X server, by keyboard alone: every menu entry, the window's Help
// button, the factory reset answered Yes, the uninstall answered No twice, Quit from the menu; then a font chosen
// in the font dialog, a second start that shows it again, and a larger font chosen there.
#include "tests/testsupport.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QMimeData>
#include <QSettings>
#include <memory>

using namespace hourwell::test;

namespace {

const QString _main_title = QStringLiteral("Hourwell v7.8");

// A stand-in for the Trash tool that only notes that it ran, so that no answer can send a real file anywhere;
// its folder, or nothing when it could not be written.
QString write_recording_trash(const QString &home)
{
    const QString bin = home + "/bin";
    QDir().mkpath(bin);
    QFile tool(bin + "/trash");
    if (!tool.open(QIODevice::WriteOnly) || tool.write("#!/bin/sh\necho \"$@\" >> \"$HOME/trash-ran\"\nexit 1\n") < 0)
        return {};
    tool.close();
    if (!tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return {};
    return bin;
}

// If a window titled title is open, takes its picture, closes it with the keys and returns an empty string;
// otherwise returns what failed.
QString picture_and_close(const QString &title, const QStringList &closing_keys, const QString &picture)
{
    const QString dialog = wait_for_window(title);
    if (dialog.isEmpty())
        return '"' + title + "\" did not open";
    screenshot(picture);
    if (!press_keys(dialog, closing_keys))
        return "keys did not reach \"" + title + '"';
    if (!wait_for_no_window(title))
        return '"' + title + "\" stayed open after " + closing_keys.join(' ');
    return {};
}

#define VERIFY_DIALOG(title, keys, picture)                                                                            \
    do {                                                                                                               \
        const QString problem = picture_and_close(title, keys, picture);                                               \
        QVERIFY2(problem.isEmpty(), qPrintable(problem));                                                              \
    } while (false)

QSize screen_size()
{
    const QStringList size = xdotool({"getdisplaygeometry"}).split(' ');
    return size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize();
}

// The left end of the menu bar: static text in the window's font, unlike the values that change every second.
QImage menu_strip(const QString &main)
{
    return window_image(main).copy(0, 0, 160, 20);
}

bool painted(const QImage &strip)
{
    if (strip.isNull())
        return false;
    const QRgb first = strip.pixel(0, 0);
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            if (strip.pixel(x, y) != first)
                return true;
    return false;
}

// How wide the menu titles' dark ink runs: it grows with the font and does not care whether the bar sits a
// pixel higher or lower, which differs between a font set by style sheet and one set at start.
int ink_width(const QImage &strip)
{
    int first = -1, last = -1;
    for (int x = 0; x < strip.width(); ++x)
        for (int y = 0; y < strip.height(); ++y)
            if (QColor(strip.pixel(x, y)).lightness() < 100) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

class WalkTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void help_button_opens_the_help();
    void file_menu_opens_the_maximized_preview_the_print_dialog_and_the_save_dialog();
    void copy_replaces_the_clipboard_with_the_window_image();
    void edit_menu_opens_the_font_dialog();
    void help_menu_opens_the_help_the_about_box_and_the_qt_box();
    void factory_reset_answered_yes_stores_the_defaults_and_centres_the_window();
    void uninstall_answered_no_twice_removes_and_trashes_nothing();
    void quit_from_the_file_menu_ends_with_status_zero();
    void font_chosen_by_keyboard_shows_at_once_is_stored_and_returns_at_the_next_start();
    void cleanupTestCase() { program.reset(); }

private:
    bool running() const { return program && program->process.state() == QProcess::Running && !main.isEmpty(); }
    qint64 pid() const { return program->process.processId(); }

    QTemporaryDir home;
    QString settings;
    std::unique_ptr<Program> program;
    QString main;
};

void WalkTest::initTestCase()
{
    HOURWELL_REQUIRE_X_SERVER_AND_BINARY();
    QVERIFY(home.isValid());
    settings = child_settings_file(home.path());
    write_returning_user_settings(settings);
    const QString stand_in = write_recording_trash(home.path());
    QVERIFY2(!stand_in.isEmpty(), "the stand-in Trash tool could not be written");
    QProcessEnvironment extra;
    extra.insert("PATH", stand_in + ':' + qEnvironmentVariable("PATH"));
    program = std::make_unique<Program>(home.path(), extra);
    main = wait_for_window(_main_title);
    QVERIFY2(!main.isEmpty(), "the main window did not appear");
    QVERIFY2(wait_for_window("Hourwell Help", 1000).isEmpty(), "a returning user gets no help by itself");
    screenshot("walk-01-start");
}

void WalkTest::help_button_opens_the_help()
{
    QVERIFY(running());
    // From the checked sex button: the year, month and day of the birth date, then the button.
    QVERIFY(press_keys(main, {"Tab", "Tab", "Tab", "Tab", "space"}));
    VERIFY_DIALOG("Hourwell Help", {"Escape"}, "walk-02-help-from-button");
}

void WalkTest::file_menu_opens_the_maximized_preview_the_print_dialog_and_the_save_dialog()
{
    QVERIFY(running());
    QVERIFY2(!choose_menu_entry(main, pid(), "alt+f", {"Return"}, "walk-03-file-menu").isEmpty(),
             "Alt+F opened no menu");
    const QString preview = wait_for_window("Print Preview");
    QVERIFY2(!preview.isEmpty(), "Print Preview opened no preview");
    // Without a window manager the request stays a request: the window's state asks for the whole screen.
    const ToolRun state = run_to_end("xprop", {"-id", preview, "_NET_WM_STATE"});
    QCOMPARE(state.exit_code, 0);
    QVERIFY2(state.output.contains("_NET_WM_STATE_MAXIMIZED_HORZ") &&
                 state.output.contains("_NET_WM_STATE_MAXIMIZED_VERT"),
             qPrintable(state.output));
    QVERIFY2(state.output.contains("_NET_WM_STATE_MODAL"), qPrintable(state.output));
    VERIFY_DIALOG("Print Preview", {"Escape"}, "walk-04-print-preview");

    QVERIFY(!choose_menu_entry(main, pid(), "alt+f", {"p"}).isEmpty());
    VERIFY_DIALOG("Print", {"Escape"}, "walk-05-print-dialog");

    QVERIFY(!choose_menu_entry(main, pid(), "alt+f", {"e"}).isEmpty());
    VERIFY_DIALOG("Export PDF", {"Escape"}, "walk-06-export-pdf");
    QVERIFY2(QDir(home.path()).entryList({"*.pdf"}).isEmpty(), "a cancelled export wrote a file");
}

void WalkTest::copy_replaces_the_clipboard_with_the_window_image()
{
    QVERIFY(running());
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        QSKIP("the clipboard is read through this test's own X connection");
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText("before the copy");
    QVERIFY(wait_until([&] { return clipboard->mimeData()->hasText(); }));

    QVERIFY(!choose_menu_entry(main, pid(), "alt+e", {"c"}, "walk-07-edit-menu").isEmpty());
    QVERIFY2(wait_until([&] { return clipboard->mimeData()->hasImage(); }), "Copy left no image on the clipboard");
    QVERIFY2(!clipboard->mimeData()->hasText(), "the text from before the copy is still there");
    const QImage copied = qvariant_cast<QImage>(clipboard->mimeData()->imageData());
    const Geometry window = geometry_of(main);
    QCOMPARE(copied.size(), QSize(window.width, window.height));
}

void WalkTest::edit_menu_opens_the_font_dialog()
{
    QVERIFY(running());
    QVERIFY(!choose_menu_entry(main, pid(), "alt+e", {"t"}).isEmpty());
    VERIFY_DIALOG("Change Hourwell Font", {"Escape"}, "walk-08-font-dialog");
}

void WalkTest::help_menu_opens_the_help_the_about_box_and_the_qt_box()
{
    QVERIFY(running());
    QVERIFY(!choose_menu_entry(main, pid(), "alt+h", {"h"}, "walk-09-help-menu").isEmpty());
    VERIFY_DIALOG("Hourwell Help", {"Return"}, "walk-10-help-from-menu");

    QVERIFY(!choose_menu_entry(main, pid(), "alt+h", {"a"}).isEmpty());
    VERIFY_DIALOG("About Hourwell v7.8", {"Return"}, "walk-11-about");

    QVERIFY(!choose_menu_entry(main, pid(), "alt+h", {"q"}).isEmpty());
    VERIFY_DIALOG("About Qt", {"Escape"}, "walk-12-about-qt");
}

void WalkTest::factory_reset_answered_yes_stores_the_defaults_and_centres_the_window()
{
    QVERIFY(running());
    QCOMPARE(QSettings(settings, QSettings::IniFormat).value("General/Birthday").toString(),
             QStringLiteral("1990-05-05"));
    const QString popup = choose_menu_entry(main, pid(), "alt+h", {"Down", "Down", "Down", "Return"});
    QVERIFY(!popup.isEmpty());
    const QString question = wait_for_question({popup});
    QVERIFY2(!question.isEmpty(), "the reset asked nothing");
    screenshot("walk-13-reset-question");
    QVERIFY(press_keys(question, {"y"}));

    QVERIFY(wait_for_stored(settings, "Birthday=1952-01-30"));
    QVERIFY(wait_for_stored(settings, "Sex=MALE"));
    QVERIFY(wait_for_stored(settings, "ShowHelp=true"));
    const QSize screen = screen_size();
    Geometry placed;
    QVERIFY2(wait_until([&] {
                 placed = geometry_of(main);
                 return placed.x == (screen.width() - placed.width) / 2 &&
                        placed.y == (screen.height() - placed.height) / 2;
             }),
             qPrintable(QString("window at %1,%2").arg(placed.x).arg(placed.y)));
    QVERIFY(questions_except({popup}).isEmpty());
    screenshot("walk-14-after-reset");
}

void WalkTest::uninstall_answered_no_twice_removes_and_trashes_nothing()
{
    QVERIFY(running());
    const QString popup = choose_menu_entry(main, pid(), "alt+h", {"Down", "Down", "Down", "Down", "Return"});
    QVERIFY(!popup.isEmpty());
    const QString remove_question = wait_for_question({popup});
    QVERIFY2(!remove_question.isEmpty(), "Uninstall asked nothing");
    screenshot("walk-15-uninstall-question");
    // Escape is the No of a Yes/No box; nothing here ever answers Yes.
    QVERIFY(press_keys(remove_question, {"Escape"}));
    const QString trash_question = wait_for_question({popup, remove_question});
    QVERIFY2(!trash_question.isEmpty(), "the question about the preferences file did not follow");
    screenshot("walk-16-preferences-question");
    QVERIFY(press_keys(trash_question, {"Escape"}));
    QVERIFY(wait_until([&] { return questions_except({popup}).isEmpty(); }));

    QVERIFY2(!QFile::exists(home.filePath("trash-ran")), "the Trash tool ran");
    QVERIFY(QFile::exists(settings));
    QVERIFY2(running(), "Uninstall ended the program");
}

void WalkTest::quit_from_the_file_menu_ends_with_status_zero()
{
    QVERIFY(running());
    QVERIFY(!choose_menu_entry(main, pid(), "alt+f", {"q"}).isEmpty());
    QVERIFY(ended(program->process));
    QCOMPARE(program->process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->process.exitCode(), 0);
    QSettings stored(settings, QSettings::IniFormat);
    QCOMPARE(stored.value("General/Birthday").toString(), QStringLiteral("1952-01-30"));
    QCOMPARE(stored.value("General/Sex").toString(), QStringLiteral("MALE"));
    QCOMPARE(stored.value("General/ShowHelp").toBool(), true);
}

void WalkTest::font_chosen_by_keyboard_shows_at_once_is_stored_and_returns_at_the_next_start()
{
    program.reset(); // one main window of that title at a time
    QTemporaryDir font_home;
    const QString font_settings = child_settings_file(font_home.path());
    write_returning_user_settings(font_settings);
    QImage chosen;
    QImage before;
    {
        Program first(font_home.path());
        const QString wid = wait_for_window(_main_title);
        QVERIFY(!wid.isEmpty());
        QVERIFY(wait_until([&] { return painted(before = menu_strip(wid)); }));

        QVERIFY(press_keys(wid, {"ctrl+t"}));
        const QString dialog = wait_for_window("Change Hourwell Font");
        QVERIFY2(!dialog.isEmpty(), "Ctrl+T opened no font dialog");
        QVERIFY(press_keys(dialog, {"alt+s", "ctrl+a", "1", "6"}));
        screenshot("walk-17-font-dialog-16");
        QVERIFY(press_keys(dialog, {"Return"}));
        QVERIFY(wait_for_no_window("Change Hourwell Font"));
        QVERIFY2(wait_until([&] {
                     chosen = menu_strip(wid);
                     return painted(chosen) && ink_width(chosen) > ink_width(before) + 10;
                 }),
                 "the window still shows the old font");
        screenshot("walk-18-font-16");

        QVERIFY(press_keys(wid, {"ctrl+q"}));
        QVERIFY(ended(first.process));
        QCOMPARE(first.process.exitCode(), 0);
    }
    {
        QSettings stored(font_settings, QSettings::IniFormat);
        QFont font;
        QVERIFY(font.fromString(stored.value("General/fontString").toString()));
        QCOMPARE(font.pointSize(), 16);
    }

    Program second(font_home.path());
    const QString wid = wait_for_window(_main_title);
    QVERIFY(!wid.isEmpty());
    QVERIFY2(wait_until([&] { return qAbs(ink_width(menu_strip(wid)) - ink_width(chosen)) <= 2; }),
             "the second start shows another font");
    screenshot("walk-19-font-second-start");

    // At 36 pt the window is taller than the screen; from its top-left corner the screen shows all four titles.
    xdotool({"windowmove", wid, "0", "0"});
    QVERIFY(press_keys(wid, {"ctrl+t"}));
    const QString dialog = wait_for_window("Change Hourwell Font");
    QVERIFY2(!dialog.isEmpty(), "Ctrl+T opened no font dialog");
    const int width_at_16 = geometry_of(wid).width;
    QVERIFY(press_keys(dialog, {"alt+s", "ctrl+a", "3", "6"}));
    // The menu strip is too narrow to tell 16 pt from 36 pt; the window's width grows with the boxes' font.
    QVERIFY2(wait_until([&] { return geometry_of(wid).width > width_at_16 * 3 / 2; }), "the preview still shows 16 pt");
    screenshot("walk-20-font-dialog-36");
    QVERIFY(press_keys(dialog, {"Return"}));
    QVERIFY(wait_for_no_window("Change Hourwell Font"));
    screenshot("walk-21-font-36");
    QVERIFY(press_keys(wid, {"ctrl+q"}));
    QVERIFY(ended(second.process));
    QCOMPARE(second.process.exitCode(), 0);
}

HOURWELL_TEST_MAIN(WalkTest)
#include "e2e_walk.moc"
