// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The real program as a process: the user break, an unsupported locale, and start-up writes on a full disk,
// on a disk another program fills, to a file the user may not write, and killed part way.

#include "app/Hourwell.h"
#include "tests/testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <csignal>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace hourwell;
using namespace hourwell::test;

namespace {

// Sends signal to the process; false, sending nothing, when it is not running: a pid of 0 would signal this whole
// process group, the whole test run with it, and a negative one another group.
bool signal_process(const QProcess &process, int signal)
{
    const qint64 pid = process.processId();
    return pid > 0 && ::kill(pid_t(pid), signal) == 0;
}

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
    // which time the start-up write is done; false when it did not get that far or was not running to be ended.
    bool interrupt_after_two_updates()
    {
        const bool updating = wait_until([&] { return updates() >= 2; }, 15000);
        return signal_process(process, SIGINT) && ended(process) && updating;
    }

    // Ends the program with an interrupt once it has begun its first once-a-second update (in DEBUG mode), which
    // follows the start-up write; false when it did not get that far or was not running to be ended.
    bool interrupt_after_first_update()
    {
        const bool updating = wait_until([&] { return updates() >= 1; }, 15000);
        return signal_process(process, SIGINT) && ended(process) && updating;
    }

    // True once the settings file exists: the window's construction writes it shortly before the event loop starts.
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

    // What to say when the program did not do what was expected: whether it is running, and what it wrote.
    QByteArray report() const
    {
        const QByteArray state = process.state() == QProcess::NotRunning
                                     ? "the program is not running (" + process.errorString().toUtf8() + ")"
                                     : QByteArray("the program is running");
        return state + "; its standard error:\n" + standard_error();
    }

    // In DEBUG mode: how many once-a-second updates have begun so far.
    int updates() const { return int(standard_error().count("DEBUG: update_ui: now=")); }

    QTemporaryDir home;
    QProcess process;
    QString program = binary_path(); // before_start may start a copy in its place
};

ino_t inode_of(const QString &file)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : 0;
}

// Polls done every 0.5 ms without processing events, until it returns true or timeout_ms passes: a settings write
// lasts only a few hundred milliseconds.
bool poll_closely(const std::function<bool()> &done, int timeout_ms = 15000)
{
    const QDeadlineTimer deadline(timeout_ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::usleep(500);
    }
    return true;
}

// Whether the settings file's lock names the process's pid, that is, one of its writes has begun.
bool lock_taken_by(const QString &settings_file, const QProcess &process)
{
    const QByteArray pid = QByteArray::number(process.processId());
    return file_contents(settings_file + ".lock").split('\n').value(0) == pid;
}

// What lies beside the settings file, its own name aside, with the six letters or digits of Qt's save files
// written as XXXXXX.
QStringList leftovers_beside(const QString &settings_file)
{
    const QFileInfo file(settings_file);
    QStringList found =
        QDir(file.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    found.removeOne(file.fileName());
    return found.replaceInStrings(QRegularExpression("\\.new\\.[A-Za-z0-9]{6}$"), ".new.XXXXXX");
}

// How long a start-up write of the store holds the program's lock here; -1 when none began and ended.
qint64 start_up_write_ms(const QString &file, const QProcessEnvironment &folders)
{
    Child timed({}, QStringLiteral("C.UTF-8"), folders);
    if (!poll_closely([&] { return lock_taken_by(file, timed.process); }))
        return -1;
    QElapsedTimer held;
    held.start();
    return poll_closely([&] { return !QFile::exists(file + ".lock"); }) ? held.elapsed() : -1;
}

constexpr int _kills = 20;

struct Kills
{
    QString stopped;           // why fewer kills were made than asked for
    int made = 0;              // starts killed inside their start-up write's lock
    int cut_short = 0;         // kills that left something beside the settings file
    int broken_files = 0;      // kills after which the file lacked an unknown key or held it truncated
    QMap<QString, int> left{}; // how many kills left each kind of file, by what follows the program's name
};

// Starts the program on the store again and again and kills it at a later point of its start-up write each time,
// spread from the write's start over write_ms.
Kills kill_start_up_writes(const QString &file, const QProcessEnvironment &folders, qint64 write_ms,
                           const QByteArray &junk)
{
    Kills kills;
    for (int k = 0; k < _kills; ++k) {
        Child child({}, QStringLiteral("C.UTF-8"), folders);
        const auto stop = [&](const char *why) {
            kills.stopped = QStringLiteral("start %1 %2: %3").arg(k + 1).arg(why, child.report());
        };
        if (!poll_closely([&] { return lock_taken_by(file, child.process); })) {
            stop("took no lock");
            break;
        }
        QTest::qSleep(int(write_ms * k / _kills));
        if (!signal_process(child.process, SIGKILL) || !child.process.waitForFinished()) {
            stop("could not be killed");
            break;
        }
        ++kills.made;
        const QByteArray text = file_contents(file);
        if (!text.contains("\nValue=" + junk + '\n') || !text.contains("\nOther=kept\n"))
            ++kills.broken_files;
        const QStringList found = leftovers_beside(file);
        kills.cut_short += found.isEmpty() ? 0 : 1;
        for (const QString &name : found)
            ++kills.left[name.mid(_app_name.size())];
    }
    return kills;
}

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
    void starts_on_a_disk_another_program_fills_never_leave_a_cut_value();
    void start_leaves_a_settings_file_the_user_may_not_write_as_it_was_data();
    void start_leaves_a_settings_file_the_user_may_not_write_as_it_was();
    void writes_cut_short_by_kills_leave_nothing_once_one_completes();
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
    QVERIFY2(child.wait_until_running(), child.report().constData());
    if (debug_lines)
        wait_until([&] { return child.standard_error().contains("DEBUG: update_ui: p_of_death_this_year="); });
    QVERIFY2(signal_process(child.process, SIGINT), child.report().constData());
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
    QVERIFY2(child.interrupt_after_two_updates(), child.report().constData());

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

void ProcessTest::starts_on_a_disk_another_program_fills_never_leave_a_cut_value()
{
    SmallDisk disk(512);
    if (!disk.mounted)
        QSKIP(qPrintable(disk.problem));
    constexpr int length = 100'000;
    const QString file = disk.dir.filePath(_author + '/' + _app_name + ".conf");
    QVERIFY(write_store_with_a_long_value(file, length));
    QSettings(file, QSettings::IniFormat).setValue("General/ShowHelp", false);
    QProcessEnvironment config;
    config.insert("XDG_CONFIG_HOME", disk.dir.path());
    int landed = 0;
    QStringList cut;
    {
        const RoomTaker other(disk.dir.path(), 330'000, 500);
        for (int start = 0; start < 60; ++start) {
            // Each start writes the same text; a completed write renames a new file into place, a new inode.
            const ino_t before = inode_of(file);
            Child child({"DEBUG"}, QStringLiteral("C.UTF-8"), config);
            QVERIFY2(child.interrupt_after_first_update(), child.report().constData());
            if (inode_of(file) == before)
                continue;
            ++landed;
            const QVariantMap stored = read_back(file);
            const QString junk = stored.value("Junk/Value").toString();
            if (junk != QString(length, 'j') || stored.value("General/Birthday").toString() != "1990-05-17" ||
                stored.size() != 9)
                cut << QStringLiteral("start %1: Junk/Value of %2 characters, %3 keys")
                           .arg(start)
                           .arg(junk.size())
                           .arg(stored.size());
        }
    }
    qInfo("%d of 60 starts wrote the file", landed);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden), QStringList{_app_name + ".conf"});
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
    QVERIFY2(child.interrupt_after_two_updates(), child.report().constData());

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

void ProcessTest::writes_cut_short_by_kills_leave_nothing_once_one_completes()
{
    QTemporaryDir shared; // the settings, temporary and runtime folders of every start
    const QString file = shared.filePath("config/" + _author + '/' + _app_name + ".conf");
    const QString temporary = shared.filePath("tmp");
    const QString runtime = shared.filePath("runtime");
    QVERIFY(QDir().mkpath(QFileInfo(file).path()) && QDir().mkpath(temporary) && QDir().mkpath(runtime) &&
            ::chmod(qPrintable(runtime), 0700) == 0);
    // A long value under a key the program does not know makes each start-up write last a while.
    const QByteArray junk(1'000'000, 'j');
    QVERIFY(write_file(file, "[%General]\nShowHelp=false\nBirthday=1990-05-17\nSex=female\nSettingsFileVersion=1.0\n"
                             "[Junk]\nValue=" +
                                 junk + "\nOther=kept\n"));
    QProcessEnvironment folders;
    folders.insert("XDG_CONFIG_HOME", shared.filePath("config"));
    folders.insert("TMPDIR", temporary);
    folders.insert("XDG_RUNTIME_DIR", runtime);

    const qint64 write_ms = start_up_write_ms(file, folders);
    QVERIFY2(write_ms >= 0, "no start-up write began and ended");
    const Kills kills = kill_start_up_writes(file, folders, write_ms, junk);
    QStringList counts;
    for (auto it = kills.left.cbegin(); it != kills.left.cend(); ++it)
        counts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    qInfo("a write takes %lld ms; %d of %d kills cut one short, leaving %s", write_ms, kills.cut_short, kills.made,
          qPrintable(counts.join(", ")));
    QVERIFY2(kills.made == _kills, qPrintable(kills.stopped));
    QCOMPARE(kills.broken_files, 0);
    QVERIFY2(kills.left.value(".conf.new") > 0, "no kill left a new file to clean: the test proves nothing");

    struct stat before = {};
    QVERIFY(::stat(qPrintable(file), &before) == 0);
    Child last({"DEBUG"}, QStringLiteral("C.UTF-8"), folders);
    QVERIFY2(last.interrupt_after_two_updates(), last.report().constData());
    struct stat after = {};
    QVERIFY(::stat(qPrintable(file), &after) == 0);
    QVERIFY2(after.st_ino != before.st_ino, "the last write did not replace the file");
    QCOMPARE(leftovers_beside(file), QStringList());
    QCOMPARE(entries_beneath(temporary), QStringList());
    QCOMPARE(entries_beneath(runtime), QStringList());

    const QSettings stored(file, QSettings::IniFormat);
    QStringList keys = stored.allKeys();
    keys.sort();
    QCOMPARE(keys, QStringList({"General/Birthday", "General/PdfName", "General/SettingsFileVersion", "General/Sex",
                                "General/ShowHelp", "General/fontString", "Junk/Other", "Junk/Value",
                                "MainWindow/Position", "MainWindow/Size"}));
    QCOMPARE(stored.value("General/Birthday").toString(), QStringLiteral("1990-05-17"));
    QCOMPARE(stored.value("General/Sex").toString(), QStringLiteral("FEMALE"));
    QCOMPARE(stored.value("General/SettingsFileVersion").toString(), QStringLiteral("2.0"));
    QCOMPARE(stored.value("General/ShowHelp").toBool(), false);
    QCOMPARE(stored.value("MainWindow/Position").toPoint(), QPoint(100, 100));
    QVERIFY(stored.value("Junk/Value").toByteArray() == junk);
    QCOMPARE(stored.value("Junk/Other").toString(), QStringLiteral("kept"));
}

HOURWELL_TEST_MAIN(ProcessTest)
#include "tst_process.moc"
