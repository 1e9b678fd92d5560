// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The menus, their actions and shortcuts, and what each one runs.
#include "app/MainWindow.h"
#include "commands/SimpleDialog.h"
#include "tests/testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QFontDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTestEventList>
#include <QTimer>

using namespace hourwell;

namespace {

// Closes every modal dialog that opens during its lifetime (No where a message box offers it) and keeps
// "Class: title" of each, in order.
class ModalLog
{
public:
    // The timer polls every 10 ms, and a QTimer keeps firing inside the nested event loop that a
    // modal dialog runs. That lets the log see and close dialogs that block the code that opened
    // them.
    ModalLog()
    {
        // Using the timer as the connection's context object ties the lambda to the timer's
        // lifetime, so no tick can reach a destroyed log.
        QObject::connect(&poll, &QTimer::timeout, &poll, [this] { close_modal(); });
        poll.start(10);
    }

    // One entry per modal widget, in the order the poll first saw it, for example "QPrintDialog:
    // Print".
    QStringList seen;
    // Appended only for QMessageBox instances, so an index here need not match the same index in
    // seen.
    QStringList texts; // of the message boxes

private:
    void close_modal()
    {
        // The topmost modal widget, or null when nothing modal is open; then this tick does
        // nothing.
        QWidget *modal = QApplication::activeModalWidget();
        // The "logged" property marks a widget already handled, so one that is still modal on a
        // later tick is neither logged nor answered a second time.
        if (!modal || modal->property("logged").toBool())
            return;
        modal->setProperty("logged", true);
        // The metaObject gives the most-derived class name, so a print dialog logs as QPrintDialog
        // rather than QDialog.
        seen << QString::fromLatin1(modal->metaObject()->className()) + QStringLiteral(": ") + modal->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            texts << box->text();
            // No is preferred over Ok, so a question is always declined. A box with only Ok, such
            // as an About box, gets Ok. A box with neither button is rejected.
            QAbstractButton *no = box->button(QMessageBox::No);
            QAbstractButton *ok = box->button(QMessageBox::Ok);
            if (no || ok)
                (no ? no : ok)->click();
            else
                box->reject();
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            // Any other dialog, such as a print or file dialog, is rejected, which cancels it.
            dialog->reject();
        } else {
            // A modal widget that is not a dialog is simply closed.
            modal->close();
        }
    }

    // Owned by the log, so polling stops when the log goes out of scope at the end of a test
    // function.
    QTimer poll;
};

// Maps a member's name to a pointer to that QAction member of MainWindow, which callers apply to a
// window with ->*. An unlisted name yields a default-constructed, null member pointer, so the data
// rows may use only these names.
QAction *MainWindow::*action_member(const QString &name)
{
    // Built once, on the first call.
    static const QHash<QString, QAction * MainWindow::*> members{
        {QStringLiteral("print_act"), &MainWindow::print_act},
        {QStringLiteral("print_preview_act"), &MainWindow::print_preview_act},
        {QStringLiteral("print_pdf_act"), &MainWindow::print_pdf_act},
        {QStringLiteral("exit_act"), &MainWindow::exit_act},
        {QStringLiteral("copy_act"), &MainWindow::copy_act},
        {QStringLiteral("font_act"), &MainWindow::font_act},
        {QStringLiteral("help_act"), &MainWindow::help_act},
        {QStringLiteral("about_act"), &MainWindow::about_act},
        {QStringLiteral("about_qt_act"), &MainWindow::about_qt_act},
        {QStringLiteral("default_settings_act"), &MainWindow::default_settings_act},
        {QStringLiteral("uninstall_qt_act"), &MainWindow::uninstall_qt_act},
    };
    return members.value(name);
}

} // namespace

// Each test function gets its own shown and active MainWindow from init(), which cleanup()
// destroys.
class TestActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menu_bar_holds_file_edit_and_help_menus();
    void menu_lists_its_entries_top_to_bottom_data();
    void menu_lists_its_entries_top_to_bottom();
    void action_has_its_text_shortcut_and_tips_data();
    void action_has_its_text_shortcut_and_tips();
    void no_two_actions_share_a_shortcut();

    void shortcut_opens_its_dialog_data();
    void shortcut_opens_its_dialog();
    void ctrl_q_writes_settings_and_closes_window_and_help();
    void ctrl_c_puts_window_image_on_clipboard();
    void ctrl_t_runs_change_font();
    void help_key_shows_help_dialog();
    void entry_without_shortcut_opens_its_dialog_data();
    void entry_without_shortcut_opens_its_dialog();

private:
    // Recreated before each test function and reset after it.
    std::unique_ptr<MainWindow> w;
};

void TestActions::initTestCase()
{
    // Closing a window must not end the nested event loops of later dialogs.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestActions::init()
{
    // Showing and activating the window, then waiting until it is active, lets the simulated key
    // clicks reach the window's shortcuts. If the wait fails, QVERIFY fails the test in init.
    w = std::make_unique<MainWindow>();
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
}

void TestActions::cleanup()
{
    // fdialog stays null unless something opened the font dialog. A shown one is closed before the
    // window it belongs to is destroyed.
    if (w && w->fdialog)
        w->fdialog->close();
    w.reset();
}

void TestActions::menu_bar_holds_file_edit_and_help_menus()
{
    // Titles keep their '&' mnemonic markers, because action text is compared unchanged.
    QStringList titles;
    for (QAction *entry : w->menuBar()->actions())
        titles << entry->text();
    QCOMPARE(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Help")}));
    // The menu bar entries must also carry exactly the window's own menu objects, in File, Edit,
    // Help order.
    QCOMPARE(w->menuBar()->actions().at(0)->menu(), w->fileMenu);
    QCOMPARE(w->menuBar()->actions().at(1)->menu(), w->editMenu);
    QCOMPARE(w->menuBar()->actions().at(2)->menu(), w->helpMenu);
}

void TestActions::menu_lists_its_entries_top_to_bottom_data()
{
    QTest::addColumn<int>("menu");
    // The menu column is an index into the menu bar's actions: 0 File, 1 Edit, 2 Help.
    QTest::addColumn<QStringList>("entries"); // action members, "---" for a separator
    QTest::newRow("File") << 0 << QStringList{"print_preview_act", "print_act", "print_pdf_act", "---", "exit_act"};
    QTest::newRow("Edit") << 1 << QStringList{"copy_act", "font_act"};
    QTest::newRow("Help") << 2
                          << QStringList{"help_act", "about_act", "about_qt_act", "default_settings_act",
                                         "uninstall_qt_act"};
}

void TestActions::menu_lists_its_entries_top_to_bottom()
{
    QFETCH(int, menu);
    QFETCH(QStringList, entries);
    // A menu's actions() includes its separators, so the File menu's five entries count the
    // separator as one.
    const QList<QAction *> shown = w->menuBar()->actions().at(menu)->menu()->actions();
    // The sizes are compared first, so every at(i) below is in range.
    QCOMPARE(shown.size(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        // "---" rows need only a separator. The action's text goes into the failure message.
        if (entries.at(i) == QStringLiteral("---"))
            QVERIFY2(shown.at(i)->isSeparator(), qPrintable(shown.at(i)->text()));
        else
            QVERIFY2(shown.at(i) == w.get()->*action_member(entries.at(i)), qPrintable(entries.at(i)));
    }
}

void TestActions::action_has_its_text_shortcut_and_tips_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QString>("status_tip");
    QTest::addColumn<QString>("tool_tip"); // without one set, Qt shows the text without '&' and "..."

    // The tool tip column shows the derived form: "&Print..." loses the '&' and the "..." and
    // becomes "Print".
    QTest::newRow("Print") << "print_act"
                           << "&Print..." << QKeySequence(Qt::CTRL | Qt::Key_P) << "Print Hourwell's window"
                           << "Print";
    // An empty QKeySequence means the action has no shortcut at all.
    QTest::newRow("Print Preview") << "print_preview_act"
                                   << "Print Preview" << QKeySequence() << "Preview and print Hourwell's window"
                                   << "Print Preview";
    QTest::newRow("Export PDF") << "print_pdf_act"
                                << "&Export PDF..." << QKeySequence(Qt::CTRL | Qt::Key_D)
                                << "Create a PDF file of Hourwell's window"
                                << "Export PDF";
    QTest::newRow("Quit") << "exit_act"
                          << "&Quit" << QKeySequence(Qt::CTRL | Qt::Key_Q) << "Close the Hourwell application"
                          << "Quit";
    QTest::newRow("Copy") << "copy_act"
                          << "&Copy" << QKeySequence(Qt::CTRL | Qt::Key_C) << "Copy Hourwell's window to the clipboard"
                          << "Copy";
    QTest::newRow("Change Font") << "font_act"
                                 << "Change Fon&t..." << QKeySequence(Qt::CTRL | Qt::Key_T)
                                 << "Set a font family, style and point size"
                                 << "Change Font";
    QTest::newRow("Help") << "help_act"
                          << "&Help" << QKeySequence(Qt::Key_Help) << "Show Hourwell's Help box"
                          << "Help";
    QTest::newRow("About") << "about_act"
                           << "&About Hourwell" << QKeySequence() << "Show Hourwell's About box"
                           << "About Hourwell";
    QTest::newRow("About Qt") << "about_qt_act"
                              << "About &Qt" << QKeySequence() << "Show the Qt library's About box"
                              << "About Qt";
    QTest::newRow("factory defaults") << "default_settings_act"
                                      << "Set Hourwell settings to factory defaults. . ." << QKeySequence()
                                      << "Set to defaults"
                                      << "set to defaults";
    QTest::newRow("Uninstall") << "uninstall_qt_act"
                               << "Uninstall Hourwell. . ." << QKeySequence() << "Uninstall Hourwell"
                               << "Uninstall Hourwell";
}

void TestActions::action_has_its_text_shortcut_and_tips()
{
    QFETCH(QString, member);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);
    QFETCH(QString, status_tip);
    QFETCH(QString, tool_tip);
    // Looks up the named member and reads it from this test's window.
    QAction *action = w.get()->*action_member(member);
    QVERIFY(action);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->shortcut(), shortcut);
    // Exactly one sequence when a shortcut is expected, and none otherwise, so no action carries
    // alternate shortcuts.
    QCOMPARE(action->shortcuts().size(), shortcut.isEmpty() ? 0 : 1);
    QCOMPARE(action->statusTip(), status_tip);
    QCOMPARE(action->toolTip(), tool_tip);
    // Every action is parented to the window, which is also what lets findChildren in
    // no_two_actions_share_a_shortcut find them.
    QCOMPARE(action->parent(), w.get());
    QVERIFY(action->isEnabled());
    QVERIFY(!action->isCheckable());
    QVERIFY(action->icon().isNull());
    // TextHeuristicRole is QAction's default, so this checks that no action has its menu role
    // changed.
    QCOMPARE(action->menuRole(), QAction::TextHeuristicRole);
}

void TestActions::no_two_actions_share_a_shortcut()
{
    QStringList sequences;
    // findChildren searches recursively, so actions owned by menus or other children are included
    // too; only those with a shortcut are collected.
    for (QAction *action : w->findChildren<QAction *>())
        if (!action->shortcut().isEmpty())
            sequences << action->shortcut().toString();
    sequences.sort();
    // Six sequences are expected: Ctrl+P, Ctrl+D, Ctrl+Q, Ctrl+C, Ctrl+T and Help, matching the
    // data rows of action_has_its_text_shortcut_and_tips.
    QCOMPARE(sequences.size(), 6);
    // removeDuplicates returns how many entries it dropped, so 0 means every shortcut is distinct.
    QCOMPARE(sequences.removeDuplicates(), 0);
}

void TestActions::shortcut_opens_its_dialog_data()
{
    // A QTestEventList column lets each row carry the key clicks to replay.
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QStringList>("dialogs");
    QTestEventList ctrl_p;
    ctrl_p.addKeyClick(Qt::Key_P, Qt::ControlModifier);
    QTest::newRow("Ctrl+P prints") << ctrl_p << QStringList{QStringLiteral("QPrintDialog: Print")};
    QTestEventList ctrl_d;
    ctrl_d.addKeyClick(Qt::Key_D, Qt::ControlModifier);
    QTest::newRow("Ctrl+D exports a PDF") << ctrl_d << QStringList{QStringLiteral("QFileDialog: Export PDF")};
}

void TestActions::shortcut_opens_its_dialog()
{
    QFETCH(QTestEventList, keys);
    QFETCH(QStringList, dialogs);
    // The log must exist before the keys are sent, because the dialog the key opens blocks inside
    // simulate() until the log's timer closes it.
    ModalLog log;
    keys.simulate(w.get());
    // Exactly one dialog, of the given class and title, may appear.
    QCOMPARE(log.seen, dialogs);
}

void TestActions::ctrl_q_writes_settings_and_closes_window_and_help()
{
    // The help dialog is opened first, so Ctrl+Q must also hide it along with the main window.
    w->help();
    QVERIFY(w->help_dialog->isVisible());
    // Connected before the key click, so the single emission during quitting is counted.
    QSignalSpy written(w.get(), &MainWindow::settings_written);
    QTest::keyClick(w.get(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(written.count(), 1);
    QVERIFY(!w->isVisible());
    QVERIFY(!w->help_dialog->isVisible());
}

void TestActions::ctrl_c_puts_window_image_on_clipboard()
{
    // Stopping the update timer keeps the window from changing between the copy and the two grabs
    // below.
    w->update_ui_timer->stop();
    QApplication::clipboard()->setText(QStringLiteral("text that was there before"));
    QTest::keyClick(w.get(), Qt::Key_C, Qt::ControlModifier);
    const QImage copied = QApplication::clipboard()->image();
    QCOMPARE(copied.size(), w->grab().size());
    // Both images are converted to RGB32, so the comparison sees pixel colours rather than
    // differences in image format.
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), w->grab().toImage().convertToFormat(QImage::Format_RGB32));
    QVERIFY(!QApplication::clipboard()->mimeData()->hasText());
}

void TestActions::ctrl_t_runs_change_font()
{
    // The font dialog's own behaviour is tested with it; here that the key opens it over the window.
    QVERIFY(!w->fdialog);
    // The font dialog is created only on demand: null before Ctrl+T, non-null after it.
    QTest::keyClick(w.get(), Qt::Key_T, Qt::ControlModifier);
    QVERIFY(w->fdialog);
    QVERIFY(w->fdialog->isVisible());
    QCOMPARE(w->fdialog->parentWidget(), w.get());
    QCOMPARE(w->fdialog->windowTitle(), QStringLiteral("Change Hourwell Font"));
}

void TestActions::help_key_shows_help_dialog()
{
    // The help dialog already exists after construction, so it can be dereferenced here, but it is
    // hidden.
    QVERIFY(!w->help_dialog->isVisible());
    // Key_Help is sent with no modifier, matching the help action's shortcut.
    QTest::keyClick(w.get(), Qt::Key_Help);
    QVERIFY(w->help_dialog->isVisible());
}

void TestActions::entry_without_shortcut_opens_its_dialog_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QStringList>("dialogs");
    // An empty value skips the text check for that row.
    QTest::addColumn<QString>("first_text"); // part of the first message box's text
    QTest::newRow("Print Preview") << "print_preview_act" << QStringList{"QPrintPreviewDialog: Print Preview"}
                                   << QString();
    // The About box's title carries the program's version.
    QTest::newRow("About") << "about_act" << QStringList{"QMessageBox: About Hourwell v7.8"} << QString();
    QTest::newRow("About Qt shows Qt's box")
        << "about_qt_act" << QStringList{"QMessageBox: About Qt"} << "This program uses Qt version";
    QTest::newRow("factory defaults asks first")
        << "default_settings_act" << QStringList{"QMessageBox: Hourwell"} << "settings to their factory default";
    // Answered No twice: nothing is removed and nothing goes to the Trash.
    QTest::newRow("Uninstall asks twice")
        << "uninstall_qt_act" << QStringList{"QMessageBox: Hourwell", "QMessageBox: Hourwell"}
        << "Do you want to remove Hourwell from this computer?";
}

void TestActions::entry_without_shortcut_opens_its_dialog()
{
    QFETCH(QString, member);
    QFETCH(QStringList, dialogs);
    QFETCH(QString, first_text);
    w->settings->sync(); // the preferences file exists, as in a running program
    ModalLog log;
    (w.get()->*action_member(member))->trigger();
    // The actions are triggered directly rather than through menus, so only the dialogs each one
    // runs are logged.
    QCOMPARE(log.seen, dialogs);
    // value(0) returns an empty string when no message box was logged, so the check fails instead
    // of indexing out of range.
    if (!first_text.isEmpty())
        QVERIFY2(log.texts.value(0).contains(first_text), qPrintable(log.texts.value(0)));
}

// Supplies main() for this test class.
HOURWELL_TEST_MAIN(TestActions)
#include "tst_actions.moc"
