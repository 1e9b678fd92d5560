// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// What every test shares: a sandbox home folder (settings, log and working folder inside a temporary
// folder), the program's file-level values set up as start-up sets them, a recorded exit status in place
// of ending the process, and a way to answer modal dialogs from a timer.

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QLockFile>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTime>
#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <unistd.h>

namespace hourwell::test {

class Sandbox
{
public:
    Sandbox();
    QString home() const { return dir.path(); }

private:
    QTemporaryDir dir;
};

// Points the default settings store at a file of its own (by application name) and empties it; returns its path.
QString use_fresh_store(const QString &name);

// A file's whole contents; empty when it cannot be read.
QByteArray file_contents(const QString &path);
// Makes path hold text alone; false when it could not be written whole.
bool write_file(const QString &path, const QByteArray &text);
// Every value in the settings file as a fresh QSettings reads it, through a path Qt has not seen: Qt caches each
// settings file it has read, by path, and would answer from memory. Empty when the file cannot be read.
QVariantMap read_back(const QString &file);
// Every entry beneath root (links not followed), relative to it, sorted.
QStringList entries_beneath(const QString &root);

// The environment for running the real binary with its home, settings and working folder in home.
QProcessEnvironment child_environment(const QString &home);
// The child's settings file for that home.
QString child_settings_file(const QString &home);
// Settings of a user who has seen the help already, with a birth date and sex other than the defaults.
void write_returning_user_settings(const QString &file);
// The path of the real binary built beside the tests.
QString binary_path();

// An outside program run to its end.
struct ToolRun
{
    bool finished = false; // it ended by itself within the time allowed
    int exit_code = -1;    // -1 also when it could not start or crashed
    QString output;        // standard output as written
    QString errors;        // standard error as written
};
// Runs program with its arguments (and the environment, when one is given) until it ends or timeout_ms passes.
ToolRun run_to_end(const QString &program, const QStringList &arguments, int timeout_ms = 20000,
                   const QProcessEnvironment &environment = {});

// Runs this test program again in a child process for one test ("function" or "function:row") alone, with
// HOURWELL_TEST_ALONE set in the given environment. A launcher (a command and its arguments) goes before the
// program's path when given.
struct AloneRun
{
    ToolRun run;
    bool passed = false;
    QString skipped; // the skip reason, if it skipped
};
AloneRun run_test_alone(const QString &test, const QStringList &launcher = {},
                        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
// Whether this process is such a run.
bool running_alone();

// Why this process cannot mount in a mount namespace of its own (that takes CAP_SYS_ADMIN); empty when it can.
QString mount_namespace_problem();
// Like run_test_alone, in a private mount namespace whose /etc is a tmpfs of symlinks to the system's entries,
// which are read-only there. The test may add, replace or remove any of the symlinks (/etc/localtime,
// /etc/timezone) without changing the system's files.
AloneRun run_test_alone_with_own_etc(const QString &test, const QProcessEnvironment &environment);
// Whether this process runs with such an /etc, which it may then change.
bool has_own_etc();

// Polls done, processing events, until it returns true or timeout_ms passes; returns its last result.
bool wait_until(const std::function<bool()> &done, int timeout_ms = 5000);

// Milliseconds on a monotonic clock shared by all threads.
qint64 steady_msecs();

// Holds the settings file's lock as another process does while it writes. A thread of its own releases it after
// hold_ms, so the window's waits cannot delay the release; with a negative hold_ms, only release() or the destructor
// does.
class LockOfAnotherWriter
{
public:
    LockOfAnotherWriter(const QString &settings_file, int hold_ms);
    ~LockOfAnotherWriter();
    Q_DISABLE_COPY_MOVE(LockOfAnotherWriter)

    // Releases a lock held with a negative hold_ms, as the other writer does once its write is done.
    void release();

    bool held = false;
    std::atomic<qint64> released_at{-1};

private:
    QLockFile lock;
    std::thread releaser;
};

// Starts the real binary on the X server as a user would: in its own folder (where its icon is) unless
// working_folder is given, with child_environment(home) plus extra, and the given arguments. Standard error goes to
// errors_file when given, else to the test's. The destructor kills the program if it still runs.
class Program
{
public:
    explicit Program(const QString &home, const QProcessEnvironment &extra = {}, const QStringList &arguments = {},
                     const QString &errors_file = {}, const QString &working_folder = {});
    ~Program();
    QProcess process;
};

// Mounts a tmpfs with the given options (as mount -o takes them) on the folder dir; returns the error, or an
// empty string once it is mounted. Mounting needs root.
QString mount_tmpfs(const QString &dir, const QString &options);

// A tmpfs of its own, mounted for the test's lifetime where the test may mount one (as root).
class SmallDisk
{
public:
    explicit SmallDisk(int kib);
    ~SmallDisk();
    Q_DISABLE_COPY_MOVE(SmallDisk)

    qint64 free_bytes() const;
    // Fills the disk with a file until exactly bytes are left free.
    bool leave_free(qint64 bytes);

    QTemporaryDir dir;
    bool mounted = false;
    QString problem; // why it is not mounted
};

// A FAT file system of its own, mounted for the test's lifetime where the test may mount one (as root): the
// kernel's vfat where it has one, else FUSE's fusefat. FAT has no file owners or permissions, no hard links, and
// an mtime resolution of two seconds.
class FatDisk
{
public:
    explicit FatDisk(int kib);
    ~FatDisk();
    Q_DISABLE_COPY_MOVE(FatDisk)

    QString path() const { return mount_point.path(); }

    bool mounted = false;
    QString problem; // why it is not mounted

private:
    QTemporaryDir image_folder;
    QTemporaryDir mount_point;
    QString unmount;
};

// Another program working beside the test: until the destructor runs, a thread runs round again and again. Each
// round ends whole before the thread stops.
class OtherProgram
{
public:
    explicit OtherProgram(std::function<void()> round);
    ~OtherProgram();
    Q_DISABLE_COPY_MOVE(OtherProgram)

    int rounds() const { return done.load(); }

private:
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    std::thread worker;
};

// Another program on a small disk: until the destructor runs, a thread takes about `bytes` of the file system that
// folder is on and frees them again, every period_us microseconds.
class RoomTaker : public OtherProgram
{
public:
    RoomTaker(const QString &folder, qint64 bytes, int period_us);
};

// A folder that not even root can write into: a tmpfs mounted on it and remounted read-only where the test may
// mount (as root), else plain permissions, which stop an ordinary user. lock() makes the files in it read-only too.
// The destructor unmounts the folder or makes it writable again, so that its temporary parent can be removed.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path);
    ~ReadOnlyFolder();
    Q_DISABLE_COPY_MOVE(ReadOnlyFolder)

    // Why the folder cannot be made read-only here; empty when it can.
    QString problem() const { return why_not; }
    // Makes the folder and the files in it now read-only; false when that failed.
    bool lock();

private:
    void set_permissions(QFile::Permissions folder, QFile::Permissions files);

    QString path;
    bool mounted = false;
    QString why_not;
};

// A process's resident memory from /proc/<pid>/status, in KiB: "VmRSS", now, or "VmHWM", the peak since it started
// or since the last reset_peak_resident(); -1 when it cannot be read.
qint64 resident_kib(qint64 pid, const QByteArray &field);
// Resets this process's peak resident memory (VmHWM) to what it holds now. Under AddressSanitizer the quarantine
// of freed memory is purged first, so that the peak counts only what the program keeps.
bool reset_peak_resident();
// Whether this process runs on AddressSanitizer's allocator.
bool under_address_sanitizer();

// A settings store as a damaged one may be: a birth date, and a value of length characters under a key the program
// does not know ("Junk/Value").
bool write_store_with_a_long_value(const QString &file, int length);
// What a number of settings writes hold in this process, in KiB.
struct WritesMemory
{
    qint64 held_before = -1;  // resident before the first write, with the whole store read
    qint64 held_after = -1;   // resident after the last
    qint64 first_peak = -1;   // the peak of the first write
    qint64 highest_peak = -1; // the highest peak of any one write
};
// Writes program's store `writes` times, a new window position each time, and has program re-read each new file
// (sync) as the window does with its own store. A peak is -1 where a write failed.
WritesMemory memory_of_repeated_writes(QSettings &program, int writes);

// True once the process has ended, also when it ended while the test was processing events.
bool ended(QProcess &process, int timeout_ms = 10000);

// True once the settings file holds line as one of its lines (the program writes its store when it chooses).
bool wait_for_stored(const QString &file, const QString &line, int timeout_ms = 5000);

// For the end-to-end tests in a real X server: xdotool run to its end, its output without the last newline.
QString xdotool(const QStringList &arguments, int timeout_ms = 10000);
// The id of a visible window whose whole name is name, waiting up to timeout_ms; empty when there is none.
QString wait_for_window(const QString &name, int timeout_ms = 15000);
// True once no visible window has that name (waiting up to timeout_ms).
bool wait_for_no_window(const QString &name, int timeout_ms = 10000);
// The ids of the visible windows of a process (its menus' pop-ups among them).
QStringList visible_windows_of(qint64 pid);
// Gives the window the keyboard focus (there is no window manager) and types the keys; with an empty id the keys
// go to whatever has the focus, such as an open menu. False when an xdotool call failed.
bool press_keys(const QString &window_id, const QStringList &keys);
// Opens a menu of the main window with its Alt key, takes a picture of it when named, then types the entry keys.
// Returns the menu pop-up's id, or nothing when no menu opened.
QString choose_menu_entry(const QString &main, qint64 pid, const QString &menu_key, const QStringList &entry_keys,
                          const QString &picture = {});
// The visible windows titled with the application name, as the program's question boxes are, except those in
// known. The menus' pop-ups carry that title too.
QStringList questions_except(const QStringList &known);
// A question box that is none of the known windows, waiting for it; empty when none came.
QString wait_for_question(const QStringList &known);
// A window's place and size on the screen, as xdotool reports them.
struct Geometry
{
    int x = 0, y = 0, width = 0, height = 0;
};
Geometry geometry_of(const QString &window_id);
// What one window shows now; a null image when it cannot be taken.
QImage window_image(const QString &window_id);
// A picture of the whole screen in the build's screenshot folder; returns its path.
QString screenshot(const QString &name);

// Sets an environment variable for this object's lifetime; the destructor restores it (or unsets it).
class EnvironmentScope
{
public:
    EnvironmentScope(const char *name, const QByteArray &value);
    ~EnvironmentScope();
    Q_DISABLE_COPY_MOVE(EnvironmentScope)

private:
    const char *name;
    QByteArray previous;
    bool had_previous = false;
};

// Sets the process's time zone (TZ, read by Qt's local time and the C library) for this object's lifetime.
class ZoneScope
{
public:
    explicit ZoneScope(const QByteArray &zone);
    ~ZoneScope();
    Q_DISABLE_COPY_MOVE(ZoneScope)

private:
    std::optional<EnvironmentScope> tz;
};

// Stops the program's clock at a wall-clock time, read in whichever zone is in effect at each reading.
void fix_clock(QDate date, QTime time);
// Starts the program's clock at a wall-clock time and lets it run on in real time.
void start_clock_at(QDate date, QTime time);

// Start-up's allocator setting, file-level values and application identity, as the main program sets them.
void prepare_application(const char *argv0);

// Status passed to the process-exit function since the last reset, or -1.
int recorded_exit_status();
void reset_recorded_exit_status();

// Calls act on the next modal widget once it opens, polling from the event loop for at most timeout_ms. The poll
// stops when the test function or row that asked ends, so it cannot answer the next test's box. Deleting the
// returned object stops it sooner.
QPointer<QObject> when_modal(std::function<void(QWidget *)> act, int timeout_ms = 5000);

// Answers the next message box with the given standard button; its text goes to *text when given.
void answer_message_box(int button, QString *text = nullptr, int timeout_ms = 5000);

// What the code under test writes on standard error while f runs.
template <typename F> QByteArray captured_stderr(F f)
{
    std::fflush(stderr);
    QTemporaryFile capture;
    if (!capture.open())
        return QByteArray("(cannot capture standard error)");
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    f();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    capture.seek(0);
    return capture.readAll();
}

} // namespace hourwell::test

// The start of an end-to-end test case: skipped without an X server, failed without the real binary.
#define HOURWELL_REQUIRE_X_SERVER_AND_BINARY()                                                                         \
    do {                                                                                                               \
        if (qEnvironmentVariableIsEmpty("DISPLAY"))                                                                    \
            QSKIP("needs an X server: the test command runs the tests under xvfb-run");                                \
        QVERIFY(QFile::exists(hourwell::test::binary_path()));                                                         \
    } while (false)

#define HOURWELL_TEST_MAIN(TestObject)                                                                                 \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        hourwell::test::Sandbox sandbox;                                                                               \
        QApplication app(argc, argv);                                                                                  \
        hourwell::test::prepare_application(argv[0]);                                                                  \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
