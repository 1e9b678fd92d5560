// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The real program's MAKEHELP word: it writes the help file, with the home-folder prefix hidden, and
// nothing else.

#include "app/Hourwell.h"
#include "app/texts.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

using namespace hourwell;

namespace {

// Outcome of one run of the program: status stays -1 when the run did not end normally within the
// wait, and then out and err stay empty.
struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The real program with the given home and working folders, settings and data folders inside that home;
// a null home leaves HOME unset.
Run run_makehelp(const QString &home, const QString &working_dir)
{
    // Runs the binary named by HOURWELL_BINARY with the single argument MAKEHELP and gives back
    // its exit code and both output streams. With a null home the XDG folders become "/.config",
    // "/.local/share" and "/.cache", because a null string plus the suffix is just the suffix.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (home.isNull())
        env.remove(QStringLiteral("HOME"));
    else
        env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(working_dir);
    process.start(qEnvironmentVariable("HOURWELL_BINARY"), {QStringLiteral("MAKEHELP")});
    Run run;
    // Waits at most 30 seconds; a timeout or a crash returns the default Run, so any later status
    // check fails against -1.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Lists hidden and system entries too, so a dot-file log or settings store left behind would show
// up; "." and ".." are left out.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A file that cannot be opened reads as an empty array, so a missing help file fails the content
// comparison instead of aborting the test.
QByteArray read_file(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestMakeHelp : public QObject
{
    Q_OBJECT

private slots:
    // Every test starts the binary from this variable, so a wrong path stops the run here, once.
    void initTestCase() { QVERIFY(QFile::exists(qEnvironmentVariable("HOURWELL_BINARY"))); }

    // The second row leaves a 20000-byte file of 'x' in place first; the exact comparison of
    // contents then fails if any of the old tail is left after the shorter new text.
    void writes_help_file_and_nothing_else_data()
    {
        QTest::addColumn<QByteArray>("old_content");
        QTest::newRow("fresh folder") << QByteArray();
        QTest::newRow("longer old file replaced") << QByteArray(20000, 'x');
    }

    void writes_help_file_and_nothing_else()
    {
        QFETCH(QByteArray, old_content);
        QTemporaryDir home;
        QTemporaryDir work;
        const QString target = work.filePath(QStringLiteral("HourwellHelp.html"));
        // The fresh-folder row writes nothing, so the program creates the file itself.
        if (!old_content.isEmpty()) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(old_content);
        }

        const Run run = run_makehelp(home.path(), work.path());

        QCOMPARE(run.status, 0);
        // The only line on standard output names the file, with one trailing newline.
        QCOMPARE(run.out, QByteArray("HourwellHelp.html written\n"));
        QCOMPARE(run.err, QByteArray());
        // The expected file is the composed help text with the temporary home's log path, passed
        // through help_file_text with the same prefix the program hides.
        const QString expected = help_file_text(
            compose_help_text(_app_name, home.path() + QStringLiteral("/Hourwell.log")), help_home_prefix());
        QCOMPARE(QString::fromUtf8(read_file(target)), expected);
        // The working folder must hold the help file and nothing else, such as a temporary or
        // backup file.
        QCOMPARE(entries(work.path()), QStringList{QStringLiteral("HourwellHelp.html")});
        // Neither a log file nor a settings store.
        QCOMPARE(entries(home.path()), QStringList());
    }

    void home_prefix_hidden_in_written_file()
    {
        // The account the distributed file is made on: the log path starts with the prefix.
        QTemporaryDir work;
        // The home folder is the prefix minus its last character, which makes the log path begin
        // with the prefix the program is to hide.
        QString home = help_home_prefix();
        home.chop(1);
        // Skipped so that the run never writes settings or data into a home that exists on this
        // machine.
        if (QFileInfo::exists(home))
            QSKIP("the prefix names a real home folder here; the test never runs in one");
        const Run run = run_makehelp(home, work.path());

        QCOMPARE(run.status, 0);
        const QString file = QString::fromUtf8(read_file(work.filePath(QStringLiteral("HourwellHelp.html"))));
        QVERIFY(file.contains(QStringLiteral("<code>\"/Users/&lt;your name&gt;/Hourwell.log\"</code>")));
        // The prefix must not appear anywhere in the file, not only in the log path.
        QVERIFY(!file.contains(help_home_prefix()));
        QCOMPARE(file, compose_help_text(_app_name, QStringLiteral("/Users/&lt;your name&gt;/Hourwell.log")));
    }

    void home_unset_puts_the_log_path_at_the_root()
    {
        QTemporaryDir work;
        // A null home removes HOME, so the log path is built from an empty home and starts at the
        // root.
        const Run run = run_makehelp(QString(), work.path());

        QCOMPARE(run.status, 0);
        const QString file = QString::fromUtf8(read_file(work.filePath(QStringLiteral("HourwellHelp.html"))));
        QVERIFY2(file.contains(QStringLiteral("<code>\"/Hourwell.log\"</code>")), qPrintable(file));
        QCOMPARE(file,
                 help_file_text(compose_help_text(_app_name, QStringLiteral("/Hourwell.log")), help_home_prefix()));
    }

    void file_written_as_utf8()
    {
        QTemporaryDir home;
        QTemporaryDir work;
        QCOMPARE(run_makehelp(home.path(), work.path()).status, 0);
        const QByteArray bytes = read_file(work.filePath(QStringLiteral("HourwellHelp.html")));
        // Looks for the exact bytes of three phrases, so a file written in another encoding fails.
        QVERIFY(bytes.contains("Death\xC2\xA0Probability"));
        QVERIFY(bytes.contains("Edit\xE2\x86\x92"
                               "Change\xC2\xA0"
                               "Font..."));
        QVERIFY(bytes.contains("\xE2\x96\xB2 or \xE2\x96\xBC"));
    }

    void unwritable_target_fails_with_diagnostic_data()
    {
        QTest::addColumn<bool>("read_only_folder");
        QTest::newRow("read-only working folder") << true;
        QTest::newRow("file name taken by a folder") << false;
    }

    void unwritable_target_fails_with_diagnostic()
    {
        QFETCH(bool, read_only_folder);
        // Permission bits do not stop root, so the read-only row would pass the write and the test
        // would check nothing.
        if (read_only_folder && ::geteuid() == 0)
            QSKIP("permissions do not stop root");
        QTemporaryDir home;
        QTemporaryDir work;
        // Either read and execute only for everyone, so no file can be created in the folder, or a
        // folder with the target's name, so the file cannot be opened for writing.
        if (read_only_folder)
            QVERIFY(QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        else
            QVERIFY(QDir(work.path()).mkdir(QStringLiteral("HourwellHelp.html")));

        const Run run = run_makehelp(home.path(), work.path());
        // Restores owner write before any check, because a failing QCOMPARE returns at once and
        // QTemporaryDir must still be able to remove the folder.
        QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // A failed write gives exit code 1, nothing on standard output, and a diagnostic that
        // names the file.
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.contains("HourwellHelp.html"), run.err.constData());
        // Even a failed run must leave no log or settings in the home folder.
        QCOMPARE(entries(home.path()), QStringList());
    }
};

HOURWELL_TEST_MAIN(TestMakeHelp)
#include "tst_makehelp.moc"
