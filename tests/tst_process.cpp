// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#include "app/Hourwell.h"
#include "tests/testsupport.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <csignal>
#include <unistd.h>

using namespace hourwell;
using namespace hourwell::test;

namespace {

// The real binary on the offscreen platform, in a home of its own, with the values of extra in its environment.
class Child
{
public:
    explicit Child(const QStringList &arguments, const QString &lang = QStringLiteral("C.UTF-8"),
                   const QProcessEnvironment &extra = {})
    {
        QProcessEnvironment env = child_environment(home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LANG", lang);
        env.insert(extra);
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

    // In DEBUG mode: how many once-a-second updates have begun so far.
    int updates() const { return int(standard_error().count("DEBUG: update_ui: now=")); }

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
    void start_on_a_full_disk_leaves_the_settings_file_whole_data();
    void start_on_a_full_disk_leaves_the_settings_file_whole();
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

void ProcessTest::start_on_a_full_disk_leaves_the_settings_file_whole_data()
{
    QTest::addColumn<int>("free_kib");
    QTest::addColumn<bool>("linked"); // the settings file is a link, on a disk with room, to the file on the small one
    QTest::addColumn<bool>("written");
    QTest::newRow("0 KiB free") << 0 << false << false;
    QTest::newRow("4 KiB free") << 4 << false << false;
    QTest::newRow("8 KiB free") << 8 << false << false;
    QTest::newRow("room enough") << -1 << false << true;
    QTest::newRow("linked, 0 KiB free") << 0 << true << false;
    QTest::newRow("linked, 8 KiB free") << 8 << true << false;
    QTest::newRow("linked, room enough") << -1 << true << true;
}

void ProcessTest::start_on_a_full_disk_leaves_the_settings_file_whole()
{
    QFETCH(int, free_kib);
    QFETCH(bool, linked);
    QFETCH(bool, written);
    SmallDisk disk(128);
    if (!disk.mounted)
        QSKIP(qPrintable(disk.problem));
    // The settings folder lies on the small disk; the file, as Qt writes it, takes three of its blocks.
    const QString file = disk.dir.filePath(_author + '/' + _app_name + ".conf");
    {
        QSettings fixture(file, QSettings::IniFormat);
        fixture.setValue("MainWindow/Position", QPoint(100, 100));
        fixture.setValue("MainWindow/Size", QSize(400, 450));
        fixture.setValue("General/ShowHelp", false);
        fixture.setValue("General/SettingsFileVersion", "2.0");
        fixture.setValue("General/Birthday", "1990-05-17");
        fixture.setValue("General/Sex", "female"); // a start normalises it, when it can write
        fixture.setValue("General/PdfName", "/tmp/" + QStringLiteral("a folder with a long name/").repeated(340));
    }
    const QByteArray before = file_contents(file);
    QVERIFY(before.size() > 8 * 1024);
    QTemporaryDir link_home;
    const QString link = link_home.filePath(_author + '/' + _app_name + ".conf");
    if (linked)
        QVERIFY(QDir().mkpath(QFileInfo(link).path()) && QFile::link(file, link));
    if (free_kib >= 0)
        QVERIFY2(disk.leave_free(free_kib * 1024), qPrintable(QString::number(disk.free_bytes())));

    QProcessEnvironment config;
    config.insert("XDG_CONFIG_HOME", linked ? link_home.path() : disk.dir.path());
    Child child({"DEBUG"}, QStringLiteral("C.UTF-8"), config);
    // The start-up write is done before the event loop runs, and so before the update a second later.
    QVERIFY2(wait_until([&] { return child.updates() >= 2; }, 15000), child.standard_error().constData());
    ::kill(pid_t(child.process.processId()), SIGINT);
    QVERIFY(ended(child.process));

    const QByteArray after = file_contents(file);
    if (written) {
        QVERIFY2(after.split('\n').contains("Sex=FEMALE"), after.constData());
        QVERIFY(after.contains("PdfName=/tmp/a folder with a long name/"));
    } else {
        QCOMPARE(after.size(), before.size());
        QVERIFY(after == before);
    }
    if (linked)
        QCOMPARE(QFileInfo(link).symLinkTarget(), file);
    // Nothing half-written is left behind to fill the disk.
    const QDir::Filters every_file = QDir::Files | QDir::Hidden | QDir::System;
    QCOMPARE(QDir(QFileInfo(file).path()).entryList(every_file), QStringList{_app_name + ".conf"});
    QVERIFY2(!QFile::exists(child.home.filePath("Hourwell.log")), "nothing is reported");
}

HOURWELL_TEST_MAIN(ProcessTest)
#include "tst_process.moc"
