// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// Start-up's file-level values: the identity, the paths, the DEBUG word, the error log and the desktop
// locale.

#include "app/Hourwell.h"
#include "app/platform.h"
#include "tests/testsupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <clocale>
#include <cstdio>

using namespace hourwell;
using hourwell::test::captured_stderr;

// Checks the start-up values defined outside any class. These are the name, release and date read
// from a version-control keyword line, the home-folder paths and log name, and the DEBUG switch
// with its removal from the arguments Qt sees. The tests also cover the framed error block, how
// the error log handles failure and lays out records, and the locale chosen at desktop launch.
// Several tests change process-wide state (HOME, the log path, debug mode, locale variables) and
// restore it before ending. The two log tests rely on running in their declared order, since the
// first one creates the log file.
class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void identity_comes_from_the_keyword_line_data();
    void identity_comes_from_the_keyword_line();
    void this_build_is_hourwell_7_8_of_2026_08_14();
    void file_values_follow_the_home_folder();
    void log_path_joins_the_home_folder_and_the_log_name_data();
    void log_path_joins_the_home_folder_and_the_log_name();
    void only_an_exact_first_debug_word_turns_debug_on_data();
    void only_an_exact_first_debug_word_turns_debug_on();
    void debug_lines_go_to_stderr_only_in_debug_mode();
    void unexpected_error_block_is_framed_by_79_equals();
    void log_that_cannot_be_opened_says_so_and_tries_again();
    void log_records_are_appended_one_line_each();
    void desktop_launch_takes_the_first_preferred_language_data();
    void desktop_launch_takes_the_first_preferred_language();
};

void StartupTest::identity_comes_from_the_keyword_line_data()
{
    QTest::addColumn<QString>("rcs_id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("date");
    // The release comes from the tag after $Name:, where the dot is written as a word, and the
    // date's slashes become dashes.
    QTest::newRow("tagged") << "$Id: Hourwell.src,v 2.3 2024/05/06 10:11:12 builder Exp $ $Name: release2dot4 $"
                            << "Hourwell"
                            << "2.4"
                            << "2024-05-06";
    // An empty tag falls back to the revision number after ",v".
    QTest::newRow("no tag gives the revision") << "$Id: Hourwell.src,v 2.3 2024/05/06 10:11:12 builder Exp $ $Name: $"
                                               << "Hourwell"
                                               << "2.3"
                                               << "2024-05-06";
    // Tag letters are matched without regard to case.
    QTest::newRow("tag in mixed case")
        << "$Id: Hourwell.src,v 2.3 2024/05/06 10:11:12 builder Exp $ $Name: Release2Dot4 $"
        << "Hourwell"
        << "2.4"
        << "2024-05-06";
    QTest::newRow("date with dashes stays")
        << "$Id: Hourwell.src,v 2.3 2024-05-06 10:11:12 builder Exp $ $Name: release2dot4 $"
        << "Hourwell"
        << "2.4"
        << "2024-05-06";
    // The app name is the file name up to its last dot, so an inner dot stays, and each part of
    // the release may have several digits: 10dot12 gives 10.12.
    QTest::newRow("name up to the last dot")
        << "$Id: My.Clock.cpp,v 1.1 2020/01/02 00:00:00 b Exp $ $Name: release10dot12 $"
        << "My.Clock"
        << "10.12"
        << "2020-01-02";
    // Fields may be separated by tabs or runs of blanks.
    QTest::newRow("tabs and runs of blanks")
        << "$Id:\tHourwell.src,v   2.3 2024/05/06 10:11:12 builder Exp $  $Name: release2dot4 $"
        << "Hourwell"
        << "2.4"
        << "2024-05-06";
}

void StartupTest::identity_comes_from_the_keyword_line()
{
    QFETCH(QString, rcs_id);
    QFETCH(QString, name);
    QFETCH(QString, release);
    QFETCH(QString, date);
    const Identity id = identity_from_rcs_id(rcs_id);
    QCOMPARE(id.app_name, name);
    QCOMPARE(id.release, release);
    QCOMPARE(id.date, date);
}

void StartupTest::this_build_is_hourwell_7_8_of_2026_08_14()
{
    QCOMPARE(_app_name, QStringLiteral("Hourwell"));
    QCOMPARE(_release, QStringLiteral("7.8"));
    QCOMPARE(_date, QStringLiteral("2026-08-14"));
    // The contact address must be at the same domain the URL names.
    QVERIFY(_email.endsWith('@' + _domain));
    // The URL is an HTML link whose visible text repeats its target.
    QCOMPARE(_URL, QStringLiteral("<a href=\"https://%1\">%1</a>").arg(_domain));
}

void StartupTest::file_values_follow_the_home_folder()
{
    // _q_home_path is Qt's home path with no trailing slash, so logfile is formed with a single
    // '/' join.
    QCOMPARE(_q_home_path, QDir::homePath());
    QVERIFY(!_q_home_path.endsWith('/'));
    QCOMPARE(logfile, _q_home_path + QStringLiteral("/Hourwell.log"));
    QVERIFY(!isApp());
    QCOMPARE(_iconFile, QStringLiteral("Hourwell.icns"));
}

void StartupTest::log_path_joins_the_home_folder_and_the_log_name_data()
{
    QTest::addColumn<bool>("home_set");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("log");
    // Unset, empty and "/" homes all give "/Hourwell.log" with no doubled slash, and a trailing
    // slash in HOME is not repeated.
    QTest::newRow("HOME unset") << false << QByteArray() << "/Hourwell.log";
    QTest::newRow("HOME empty") << true << QByteArray() << "/Hourwell.log";
    QTest::newRow("HOME the root folder") << true << QByteArray("/") << "/Hourwell.log";
    QTest::newRow("HOME with a trailing slash") << true << QByteArray("/home/someone/") << "/home/someone/Hourwell.log";
}

void StartupTest::log_path_joins_the_home_folder_and_the_log_name()
{
    QFETCH(bool, home_set);
    QFETCH(QByteArray, home);
    QFETCH(QString, log);
    const QByteArray sandbox_home = qgetenv("HOME");
    // The guard restores the sandbox HOME and recomputes the file values even when a QCOMPARE
    // below returns early, so later tests see the usual log path.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", sandbox_home);
        init_file_values(QCoreApplication::applicationFilePath());
    });
    if (home_set)
        qputenv("HOME", home);
    else
        qunsetenv("HOME");
    // The file values are recomputed here, after HOME has been changed.
    init_file_values(QCoreApplication::applicationFilePath());
    QCOMPARE(logfile, log);
    // The help text quotes the log path inside <code>, so it must follow the same HOME as logfile.
    QVERIFY2(_help_text.contains(QStringLiteral("<code>\"") + log + QStringLiteral("\"</code>")), qPrintable(logfile));
}

void StartupTest::only_an_exact_first_debug_word_turns_debug_on_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<QStringList>("for_qt");
    // DEBUG is dropped from the arguments passed on to Qt, and the arguments after it move down
    // one place.
    QTest::newRow("DEBUG first") << QStringList{"Hourwell", "DEBUG"} << true << QStringList{"Hourwell"};
    QTest::newRow("DEBUG then MAKEHELP") << QStringList{"Hourwell", "DEBUG", "MAKEHELP"} << true
                                         << QStringList{"Hourwell", "MAKEHELP"};
    // The match is exact, so a lower-case word stays in the list and leaves debug off.
    QTest::newRow("lower case") << QStringList{"Hourwell", "debug"} << false << QStringList{"Hourwell", "debug"};
    // Only the first argument after the program name is looked at.
    QTest::newRow("second place") << QStringList{"Hourwell", "-x", "DEBUG"} << false
                                  << QStringList{"Hourwell", "-x", "DEBUG"};
    QTest::newRow("no arguments") << QStringList{"Hourwell"} << false << QStringList{"Hourwell"};
}

void StartupTest::only_an_exact_first_debug_word_turns_debug_on()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, debug);
    QFETCH(QStringList, for_qt);
    // The QByteArrays own the bytes that argv points into. storage must therefore be complete
    // before argv is built, since a later push_back could move them, and it must outlive the call.
    std::vector<QByteArray> storage;
    std::vector<char *> argv;
    for (const QString &a : arguments)
        storage.push_back(a.toUtf8());
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    // Starting from the opposite of the expected value proves that qt_arguments writes the flag in
    // both cases.
    bool seen = !debug;
    const std::vector<char *> result = qt_arguments(int(argv.size()), argv.data(), seen);
    QCOMPARE(seen, debug);
    // The returned list ends with a null pointer, as argv must; the loop below leaves it out of
    // the comparison.
    QCOMPARE(result.back(), nullptr);
    QStringList got;
    for (size_t i = 0; i + 1 < result.size(); ++i)
        got << QString::fromUtf8(result[i]);
    QCOMPARE(got, for_qt);
}

void StartupTest::debug_lines_go_to_stderr_only_in_debug_mode()
{
    // Debug mode is process-wide, so the test switches it off again at the end.
    set_debug_mode(false);
    QCOMPARE(captured_stderr([] { _DBG(QStringLiteral("quiet")); }), QByteArray());
    set_debug_mode(true);
    // Each debug line gets a "DEBUG: " prefix and a newline.
    QCOMPARE(captured_stderr([] { _DBG(QStringLiteral("update_ui: x")); }), QByteArray("DEBUG: update_ui: x\n"));
    set_debug_mode(false);
}

void StartupTest::unexpected_error_block_is_framed_by_79_equals()
{
    const QString block = unexpected_error_block(QStringLiteral("  in main program, step 5\n"),
                                                 QStringLiteral("std::runtime_error"), QStringLiteral("boom"));
    // The block reads: a line of 79 '=' signs, a heading, the context lines, then "type: message",
    // and a closing line of 79 '='. It has no final newline.
    const QStringList lines = block.split('\n');
    QCOMPARE(lines.first(), QString(79, '='));
    QCOMPARE(lines.last(), QString(79, '='));
    QCOMPARE(lines.at(1), QStringLiteral("Hourwell: Unexpected error: diagnostic information follows:"));
    QVERIFY(lines.contains(QStringLiteral("  in main program, step 5")));
    QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("std::runtime_error: boom"));
    QVERIFY(!block.endsWith('\n'));
}

// Runs first: the log is opened at its first record and kept open.
void StartupTest::log_that_cannot_be_opened_says_so_and_tries_again()
{
    const QString good = logfile;
    // This path points into a folder that does not exist, so opening the log fails.
    logfile = QDir::homePath() + QStringLiteral("/no such folder/Hourwell.log");
    // The failure is reported on stderr together with the path, and the record is not kept for
    // later.
    const QByteArray said = captured_stderr([] { log_error(QStringLiteral("lost")); });
    QVERIFY2(said.contains("cannot open the log file"), said.constData());
    QVERIFY(said.contains("no such folder/Hourwell.log"));
    logfile = good;
    // The log must not exist yet, because this is the first record written in the sandbox home.
    QVERIFY(!QFile::exists(logfile));
    // With the good path back, this record must open the log afresh, which shows the earlier
    // failure was not remembered.
    log_error(QStringLiteral("kept"));
    QFile f(logfile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // After its timestamp each record reads " ERROR ", the message and a newline.
    QVERIFY(text.endsWith(" ERROR kept\n"));
    QVERIFY(!text.contains("lost"));
}

void StartupTest::log_records_are_appended_one_line_each()
{
    QFile f(logfile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Reading from the old end of the file means only the two new records are checked.
    const qint64 before = f.size();
    f.close();
    // Markup, ampersands and quotes are written as given, not escaped.
    log_error(QStringLiteral("first <br> & \"second\""));
    // Newlines inside a message are kept, so one record can span several lines.
    log_error(QStringLiteral("\ntwo\nlines"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString added = QString::fromUtf8(f.readAll().mid(before));
    const QRegularExpression layout(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ERROR "
                                                   "first <br> & \"second\"\n"
                                                   "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ERROR \ntwo\nlines\n$"));
    QVERIFY2(layout.match(added).hasMatch(), qPrintable(added));
}

void StartupTest::desktop_launch_takes_the_first_preferred_language_data()
{
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QString>("chosen");
    // The first entry of the colon-separated LANGUAGE list is taken, with its encoding kept.
    QTest::newRow("supported") << QByteArray("de_DE.UTF-8:en_US") << "de_DE.UTF-8";
    // A name with no generated locale falls back to en_US.UTF-8.
    QTest::newRow("unknown falls back") << QByteArray("xx_YY") << "en_US.UTF-8";
    QTest::newRow("none falls back") << QByteArray() << "en_US.UTF-8";
}

void StartupTest::desktop_launch_takes_the_first_preferred_language()
{
    QFETCH(QByteArray, language);
    QFETCH(QString, chosen);
    // Both locales must exist on the machine, because success is observed through setlocale.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") || !std::setlocale(LC_ALL, "en_US.UTF-8"))
        QSKIP("de_DE.UTF-8 and en_US.UTF-8 must be generated (scripts/setup.sh does it)");
    const QByteArray saved_lang = qgetenv("LANG");
    // LC_ALL, LC_MESSAGES and LANG are cleared, so only LANGUAGE is left for the choice to read.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qunsetenv("LANG");
    if (language.isEmpty())
        qunsetenv("LANGUAGE");
    else
        qputenv("LANGUAGE", language);
    QCOMPARE(choose_desktop_locale(), chosen);
    // The choice is also written to LANG and made the C library's locale.
    QCOMPARE(QString::fromLocal8Bit(qgetenv("LANG")), chosen);
    QCOMPARE(QString::fromLocal8Bit(std::setlocale(LC_ALL, nullptr)), chosen);
    qunsetenv("LANGUAGE");
    qputenv("LANG", saved_lang);
    // Puts the C library back to the C locale for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

HOURWELL_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
