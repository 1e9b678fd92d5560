// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The real program in an X server with the real trash-cli: Help, Uninstall, No to removing the application,
// Yes to the preferences; the settings file goes to the Trash of the temporary home, and Ctrl+Q writes no new one.
#include "tests/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace hourwell::test;

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(cannot be read)");
}

} // namespace

class TestUninstallTrash : public QObject
{
    Q_OBJECT

private slots:
    void preferences_answered_yes_go_to_the_trash_and_quit_writes_none_back_data();
    void preferences_answered_yes_go_to_the_trash_and_quit_writes_none_back();
};

void TestUninstallTrash::preferences_answered_yes_go_to_the_trash_and_quit_writes_none_back_data()
{
    QTest::addColumn<bool>("log_present");
    QTest::newRow("no log file yet") << false;
    QTest::newRow("log file of an earlier run") << true;
}

void TestUninstallTrash::preferences_answered_yes_go_to_the_trash_and_quit_writes_none_back()
{
    QFETCH(bool, log_present);
    QVERIFY2(QFileInfo(binary_path()).isExecutable(), qPrintable(binary_path()));
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "needs an X server");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("trash")).isEmpty(),
             "trash-cli is not installed (scripts/setup.sh installs it)");

    // The program's home, settings and Trash (XDG_DATA_HOME, set by child_environment) all lie in here.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/e2e home XXXXXX"));
    QVERIFY(home.isValid());
    const QString settings = child_settings_file(home.path());
    const QString log = home.filePath(QStringLiteral("Hourwell.log"));
    const QString trashed = home.filePath(QStringLiteral(".local/share/Trash/files/"));
    write_returning_user_settings(settings);
    if (log_present) {
        QFile earlier(log);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier record\n");
    }

    Program app(home.path());
    const QString main = wait_for_window(QStringLiteral("Hourwell v7.8"));
    QVERIFY2(!main.isEmpty(), "the main window did not appear");
    const QString popup = choose_menu_entry(main, app.process.processId(), QStringLiteral("alt+h"),
                                            {"Down", "Down", "Down", "Down", "Return"});
    QVERIFY2(!popup.isEmpty(), "Alt+H opened no menu");
    const QString remove_question = wait_for_question({popup});
    QVERIFY2(!remove_question.isEmpty(), "Uninstall asked nothing");
    QVERIFY(press_keys(remove_question, {"Escape"})); // No: /Applications stays untouched
    const QString trash_question = wait_for_question({popup, remove_question});
    QVERIFY2(!trash_question.isEmpty(), "the question about the preferences file did not follow");
    screenshot(QStringLiteral("uninstall_1_preferences_question"));
    QVERIFY(press_keys(trash_question, {"y"}));

    const QString trashed_settings = trashed + QFileInfo(settings).fileName();
    QVERIFY2(wait_until([&] { return !QFileInfo::exists(settings) && QFileInfo::exists(trashed_settings); }, 10000),
             "the settings file did not go to the Trash");
    QVERIFY(wait_until([&] { return questions_except({popup}).isEmpty(); }));
    screenshot(QStringLiteral("uninstall_2_after_the_trash"));
    // An error box would be modal and keep Ctrl+Q from the main window.
    QVERIFY(press_keys(main, {"ctrl+q"}));
    QVERIFY2(ended(app.process), "Ctrl+Q did not end the program");
    QCOMPARE(app.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process.exitCode(), 0);

    QVERIFY2(!QFileInfo::exists(settings), "Quit wrote the settings file again");
    QVERIFY(contents(trashed_settings).contains("Birthday=1990-05-05"));
    // No error was logged: no log file came into being, or the earlier one went to the Trash as it was.
    QVERIFY(!QFileInfo::exists(log));
    QStringList expected{QFileInfo(settings).fileName()};
    if (log_present) {
        expected << QStringLiteral("Hourwell.log");
        QCOMPARE(contents(trashed + QStringLiteral("Hourwell.log")), QByteArray("an earlier record\n"));
    }
    expected.sort();
    QCOMPARE(QDir(trashed).entryList(QDir::Files), expected);
}

HOURWELL_TEST_MAIN(TestUninstallTrash)
#include "e2e_uninstall.moc"
