// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#include "app/Hourwell.h"
#include "tests/testsupport.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <csignal>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace hourwell;
using namespace hourwell::test;

namespace {

// The real binary on the offscreen platform, in a home of its own, with the values of extra in its environment.
class Child
{
public:
    // before_start may set up the home and the process further before the program starts.
    explicit Child(const QStringList &arguments, const QString &lang = QStringLiteral("C.UTF-8"),
                   const QProcessEnvironment &extra = {}, const std::function<void(Child &)> &before_start = {})
    {
        QProcessEnvironment env = child_environment(home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LANG", lang);
        env.insert(extra);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home.path());
        process.setStandardErrorFile(home.filePath("stderr.txt"));
        if (before_start)
            before_start(*this);
        process.start(program, arguments);
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // Ends the program with an interrupt once it has begun its second once-a-second update (in DEBUG mode), by
    // which time the start-up write is done; false when it did not get that far.
    bool interrupt_after_two_updates()
    {
        const bool updating = wait_until([&] { return updates() >= 2; }, 15000);
        ::kill(pid_t(process.processId()), SIGINT);
        return ended(process) && updating;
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
    QString program = binary_path(); // before_start may start a copy in its place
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
    void start_leaves_a_settings_file_the_user_may_not_write_as_it_was_data();
    void start_leaves_a_settings_file_the_user_may_not_write_as_it_was();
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
    QVERIFY2(child.interrupt_after_two_updates(), child.standard_error().constData());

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

void ProcessTest::start_leaves_a_settings_file_the_user_may_not_write_as_it_was_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("roots"); // the file is root's, in the user's own folder
    QTest::addColumn<bool>("written");
    QTest::newRow("the user's own file") << 0644 << false << true;
    QTest::newRow("read-only file") << 0444 << false << false;
    QTest::newRow("root's file in the user's folder") << 0644 << true << false;
}

void ProcessTest::start_leaves_a_settings_file_the_user_may_not_write_as_it_was()
{
    QFETCH(int, mode);
    QFETCH(bool, roots);
    QFETCH(bool, written);
    // Root may write any file, so as root the program runs as nobody, in a home that is nobody's.
    const bool as_root = ::geteuid() == 0;
    if (roots && !as_root)
        QSKIP("a file of root's in a user's folder needs root to set up");
    const passwd *nobody = as_root ? ::getpwnam("nobody") : nullptr;
    if (as_root && !nobody)
        QSKIP("there is no user nobody to run the program as");
    const uid_t user = nobody ? nobody->pw_uid : ::geteuid();
    const gid_t group = nobody ? nobody->pw_gid : ::getegid();
    QString file;
    QByteArray before;
    bool prepared = false;
    Child child({"DEBUG"}, QStringLiteral("C.UTF-8"), {}, [&](Child &c) {
        const QString home = c.home.path();
        file = child_settings_file(home);
        write_returning_user_settings(file);
        before = file_contents(file);
        QProcessEnvironment env = c.process.processEnvironment();
        env.insert("XDG_RUNTIME_DIR", home + "/runtime");
        env.insert("TMPDIR", home + "/tmp");
        c.process.setProcessEnvironment(env);
        prepared = QDir(home).mkpath("tmp") && QDir(home).mkpath("runtime") &&
                   ::chmod(qPrintable(home + "/runtime"), 0700) == 0 && !before.isEmpty();
        for (const QString &entry : entries_beneath(home))
            prepared = ::chown(qPrintable(home + '/' + entry), user, group) == 0 && prepared;
        prepared = ::chown(qPrintable(home), user, group) == 0 && prepared;
        prepared = (!roots || ::chown(qPrintable(file), 0, 0) == 0) && ::chmod(qPrintable(file), mode_t(mode)) == 0 &&
                   prepared;
        // The build folder may lie where only root can reach it, as in a home folder of root's.
        const QString copy = home + "/bin/" + _app_name;
        if (nobody) {
            prepared = QDir(home).mkpath("bin") && QFile::copy(binary_path(), copy) &&
                       ::chown(qPrintable(home + "/bin"), user, group) == 0 && prepared;
            c.program = copy;
        }
        if (nobody)
            c.process.setChildProcessModifier([user, group] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0)
                    ::_exit(126);
            });
    });
    QVERIFY(prepared);
    QVERIFY2(child.interrupt_after_two_updates(), child.standard_error().constData());

    const QByteArray after = file_contents(file);
    QCOMPARE(after != before, written);
    QCOMPARE(after.split('\n').contains("Position=@Point(100 100)"), written);
    QVERIFY(after.split('\n').contains("Birthday=1990-05-05"));
    struct stat info = {};
    QVERIFY(::stat(qPrintable(file), &info) == 0);
    QCOMPARE(int(info.st_mode & 07777), mode);
    QCOMPARE(info.st_uid, roots ? uid_t(0) : user);
    const QDir::Filters every_file = QDir::Files | QDir::Hidden | QDir::System;
    QCOMPARE(QDir(QFileInfo(file).path()).entryList(every_file), QStringList{_app_name + ".conf"});
    QCOMPARE(entries_beneath(child.home.filePath("tmp")), QStringList()); // nor in the temporary folder
    QVERIFY2(!QFile::exists(child.home.filePath("Hourwell.log")), "nothing is reported");
}

HOURWELL_TEST_MAIN(ProcessTest)
#include "tst_process.moc"
