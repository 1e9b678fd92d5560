// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#include "app/Hourwell.h"
#include "tests/testsupport.h"

#include <QFile>
#include <QProcess>
#include <csignal>

using namespace hourwell;
using namespace hourwell::test;

namespace {

// The real binary on the offscreen platform, in a home of its own.
class Child
{
public:
    explicit Child(const QStringList &arguments, const QString &lang = QStringLiteral("C.UTF-8"))
    {
        QProcessEnvironment env = child_environment(home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LANG", lang);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home.path());
        process.setStandardErrorFile(home.filePath("stderr.txt"));
        process.start(binary_path(), arguments);
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // The event loop runs once the settings written at construction reach the file.
    bool wait_until_running()
    {
        const QString settings = child_settings_file(home.path());
        return wait_until([&] { return QFile::exists(settings) || process.state() == QProcess::NotRunning; }, 15000) &&
               QFile::exists(settings);
    }

    QByteArray standard_error() const
    {
        QFile f(home.filePath("stderr.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir home;
    QProcess process;
};

} // namespace

class ProcessTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(QFile::exists(binary_path()), "HOURWELL_BINARY must name the built program"); }
    void interrupt_ends_with_user_break_and_status_1_data();
    void interrupt_ends_with_user_break_and_status_1();
    void unsupported_locale_fails_before_any_window();
};

void ProcessTest::interrupt_ends_with_user_break_and_status_1_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("debug_lines");
    QTest::newRow("no arguments") << QStringList() << false;
    QTest::newRow("DEBUG first") << QStringList{"DEBUG"} << true;
    QTest::newRow("DEBUG then MAKEHELP starts normally") << QStringList{"DEBUG", "MAKEHELP"} << true;
    QTest::newRow("debug in small letters") << QStringList{"debug"} << false;
    QTest::newRow("makehelp in small letters") << QStringList{"makehelp"} << false;
    QTest::newRow("DEBUG second") << QStringList{"-x", "DEBUG"} << false;
}

void ProcessTest::interrupt_ends_with_user_break_and_status_1()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, debug_lines);
    Child child(arguments);
    QVERIFY2(child.wait_until_running(), child.standard_error().constData());
    if (debug_lines)
        wait_until([&] { return child.standard_error().contains("DEBUG: update_ui: p_of_death_this_year="); });
    ::kill(pid_t(child.process.processId()), SIGINT);
    QVERIFY(ended(child.process));
    const QByteArray err = child.standard_error();
    QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.process.exitCode(), 1);
    QVERIFY2(err.endsWith("\n*** User break\n"), err.constData());
    QCOMPARE(err.contains("DEBUG: update_ui: now="), debug_lines);
    QCOMPARE(err.contains("DEBUG: oldSettingsFileVersion=2.0  bd=1952-01-30  sx=MALE,  pdf_name=\""), debug_lines);
    QCOMPARE(child.process.readAllStandardOutput(), QByteArray());
    QVERIFY(!QFile::exists(child.home.filePath("HourwellHelp.html")));
    QVERIFY(!QFile::exists(child.home.filePath("Hourwell.log")));
}

void ProcessTest::unsupported_locale_fails_before_any_window()
{
    Child child({}, QStringLiteral("xx_YY.UTF-8"));
    QVERIFY(ended(child.process));
    QCOMPARE(child.process.exitCode(), 1);
    const QByteArray err = child.standard_error();
    QVERIFY2(err.contains("locale"), err.constData());
    QVERIFY(!QFile::exists(child_settings_file(child.home.path())));
}

HOURWELL_TEST_MAIN(ProcessTest)
#include "tst_process.moc"
