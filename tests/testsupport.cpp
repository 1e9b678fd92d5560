// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The shared test helpers declared in testsupport.h.

#include "tests/testsupport.h"

#include "app/Hourwell.h"
#include "app/platform.h"
#include "app/settings_file.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStorageInfo>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <linux/magic.h>
#include <memory>
#include <sys/vfs.h>

// Present only in a build with a sanitizer's allocator.
extern "C" void __sanitizer_purge_allocator() __attribute__((weak));

namespace hourwell::test {

namespace {
// -1 means that no exit was recorded; record_exit sets it, and reset_recorded_exit_status puts -1
// back between tests.
int exit_status = -1;

void record_exit(int status)
{
    exit_status = status;
}
} // namespace

// Points HOME and the XDG folders at dir, so that every QSettings, data and runtime path of this
// process falls inside it. The runtime folder gets owner-only permissions, as the XDG spec asks of
// a runtime folder. The cache folder is named but not created here. The current folder also moves
// into dir, so relative paths land there.
Sandbox::Sandbox()
{
    const QString home = dir.path();
    QDir(home).mkpath(".config");
    QDir(home).mkpath(".local/share");
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + "/.cache").toLocal8Bit());
    QDir(home).mkpath("runtime");
    QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (home + "/runtime").toLocal8Bit());
    QDir::setCurrent(home);
}

// Changes the process-wide application name, which gives each caller its own default store file.
// Clearing, syncing and then removing the file leaves the returned path pointing at nothing, so
// the next reader starts from an empty store.
QString use_fresh_store(const QString &name)
{
    QCoreApplication::setApplicationName(QStringLiteral("Hourwell-") + name);
    QSettings store;
    store.clear();
    store.sync();
    QFile::remove(store.fileName());
    return store.fileName();
}

QByteArray file_contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write_file(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Reads a copy in a temporary folder, so that this QSettings never opens the original. A file that
// cannot be copied, such as a missing one, gives an empty map.
QVariantMap read_back(const QString &file)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.conf"));
    if (!QFile::copy(file, copy))
        return {};
    const QSettings settings(copy, QSettings::IniFormat);
    QVariantMap values;
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

// Paths are relative to root, hidden and system entries are included, and the list is sorted. Two
// snapshots of the same folder therefore compare equal whatever order the directory returns them
// in. A missing root gives an empty list.
QStringList entries_beneath(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

// Starts from this process's environment, so that DISPLAY and PATH reach the child. LC_ALL is
// removed because it would override LANG. XDG_RUNTIME_DIR is passed on from this process, such as
// the Sandbox's folder.
QProcessEnvironment child_environment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_RUNTIME_DIR", qEnvironmentVariable("XDG_RUNTIME_DIR"));
    env.remove("LC_ALL");
    env.insert("LANG", "C.UTF-8");
    return env;
}

// The path QSettings uses for the native format on Linux, under the XDG_CONFIG_HOME that
// child_environment sets for this home.
QString child_settings_file(const QString &home)
{
    return home + "/.config/" + _author + '/' + _app_name + ".conf";
}

// The QSettings writes the values out when it is destroyed at the end of the function.
void write_returning_user_settings(const QString &file)
{
    QSettings preset(file, QSettings::IniFormat);
    preset.beginGroup("General");
    preset.setValue("ShowHelp", false);
    preset.setValue("Birthday", "1990-05-05");
    preset.setValue("Sex", "FEMALE");
    preset.endGroup();
}

QString binary_path()
{
    return qEnvironmentVariable("HOURWELL_BINARY");
}

// exit_code keeps ToolRun's default unless the process finished with a normal exit, so a crash, a
// timeout or a failed start is never read as success. On timeout the process is killed and reaped
// before its output is read. An empty environment means the child inherits this process's
// environment.
ToolRun run_to_end(const QString &program, const QStringList &arguments, int timeout_ms,
                   const QProcessEnvironment &environment)
{
    QProcess p;
    if (!environment.isEmpty())
        p.setProcessEnvironment(environment);
    p.start(program, arguments);
    ToolRun run;
    run.finished = p.waitForFinished(timeout_ms);
    if (!run.finished) {
        p.kill();
        p.waitForFinished();
    } else if (p.exitStatus() == QProcess::NormalExit) {
        run.exit_code = p.exitCode();
    }
    run.output = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.errors = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

// Runs this same test binary again with only the named test, behind launcher when one is given.
// takeFirst makes the launcher's first word the program, or the binary itself when launcher is
// empty. A skipped run leaves passed false and fills skipped with the text after the first ") " of
// the first SKIP line, or with the whole line when nothing follows.
AloneRun run_test_alone(const QString &test, const QStringList &launcher, QProcessEnvironment environment)
{
    environment.insert(QStringLiteral("HOURWELL_TEST_ALONE"), QStringLiteral("1"));
    QStringList command = launcher;
    command << QCoreApplication::applicationFilePath() << test;
    AloneRun alone;
    alone.run = run_to_end(command.takeFirst(), command, 120000, environment);
    // Three passes: the one test, initTestCase and cleanupTestCase.
    alone.passed = alone.run.finished && alone.run.exit_code == 0 &&
                   alone.run.output.contains(QStringLiteral("Totals: 3 passed, 0 failed, 0 skipped"));
    if (alone.run.finished && alone.run.exit_code == 0 &&
        alone.run.output.contains(QStringLiteral("Totals: 2 passed, 0 failed, 1 skipped"))) {
        const QStringList skips = alone.run.output.split('\n').filter(QRegularExpression(QStringLiteral("^SKIP ")));
        alone.skipped = skips.value(0).section(QStringLiteral(") "), 1).trimmed();
        if (alone.skipped.isEmpty())
            alone.skipped = skips.value(0);
    }
    return alone;
}

bool running_alone()
{
    return qEnvironmentVariableIsSet("HOURWELL_TEST_ALONE");
}

namespace {
// unshare -m with private propagation gives the command a mount namespace of its own, so mounts
// made there do not reach the host's namespace.
const QStringList _namespace_of_its_own{"unshare", "-m", "--propagation", "private"};
} // namespace

// Probes by mounting a throwaway tmpfs over /etc inside such a namespace. An empty result means
// the run_test_alone_with_own_etc path can work here.
QString mount_namespace_problem()
{
    const ToolRun probe =
        run_to_end(_namespace_of_its_own.first(),
                   _namespace_of_its_own.mid(1) + QStringList{"mount", "-t", "tmpfs", "probe", "/etc"});
    if (probe.finished && probe.exit_code == 0)
        return {};
    return QStringLiteral("cannot mount in a mount namespace of its own (that takes CAP_SYS_ADMIN): ") +
           probe.errors.trimmed();
}

AloneRun run_test_alone_with_own_etc(const QString &test, const QProcessEnvironment &environment)
{
    // The system's /etc stays visible at $0 for the symlinks to point into, read-only so that nothing written through
    // a symlink reaches it; a tmpfs then covers /etc.
    const QTemporaryDir system_etc;
    // The script's $0 is system_etc's path. The glob .[!.]* adds the hidden entries without . and
    // ..; the -e or -L test drops a pattern that matched nothing but keeps a dangling symlink.
    // exec then runs the test command given in "$@".
    const QString script =
        QStringLiteral("set -e; mount --bind /etc \"$0\"; mount -o remount,bind,ro \"$0\"; "
                       "mount -t tmpfs -o size=4m,mode=755 hourwell-etc /etc; "
                       "for entry in \"$0\"/* \"$0\"/.[!.]*; do if [ -e \"$entry\" ] || [ -L \"$entry\" ]; then "
                       "ln -s \"$entry\" /etc/; fi; done; export HOURWELL_OWN_ETC=1; exec \"$@\"");
    return run_test_alone(test, _namespace_of_its_own + QStringList{"sh", "-c", script, system_etc.path()},
                          environment);
}

// Both checks are needed: the variable alone could be inherited, and the statfs check confirms
// that /etc really is the tmpfs.
bool has_own_etc()
{
    struct statfs etc = {};
    return qEnvironmentVariableIsSet("HOURWELL_OWN_ETC") && ::statfs("/etc", &etc) == 0 && etc.f_type == TMPFS_MAGIC;
}

// done is checked before the deadline, so a timeout of 0 still checks once. qWait between checks
// keeps this process's events flowing, about every 50 ms.
bool wait_until(const std::function<bool()> &done, int timeout_ms)
{
    QDeadlineTimer deadline(timeout_ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

// A monotonic clock, so stamps are comparable across threads of this process but not with
// wall-clock times.
qint64 steady_msecs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

LockOfAnotherWriter::LockOfAnotherWriter(const QString &settings_file, int hold_ms)
    : lock(settings_file + QStringLiteral(".lock"))
{
    held = lock.tryLock(0);
    if (held && hold_ms >= 0)
        releaser = std::thread([this, hold_ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
            lock.unlock();
            released_at = steady_msecs();
        });
}

// Joins the releasing thread, which uses this object's members, before those members go away.
LockOfAnotherWriter::~LockOfAnotherWriter()
{
    if (releaser.joinable())
        releaser.join();
}

void LockOfAnotherWriter::release()
{
    // A lock with a hold time is released by the releasing thread only.
    if (!held || releaser.joinable())
        return;
    lock.unlock();
    released_at = steady_msecs();
}

// The child's environment is child_environment's with the extra entries on top, so extra can
// override any of them. Removing QT_QPA_PLATFORM keeps this test's own platform setting from
// reaching the child. The working folder defaults to the binary's folder, and stderr goes to this
// test's stderr unless errors_file is given.
Program::Program(const QString &home, const QProcessEnvironment &extra, const QStringList &arguments,
                 const QString &errors_file, const QString &working_folder)
{
    QProcessEnvironment env = child_environment(home);
    env.remove("QT_QPA_PLATFORM");
    env.insert(extra);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(working_folder.isEmpty() ? QFileInfo(binary_path()).path() : working_folder);
    if (errors_file.isEmpty())
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        process.setStandardErrorFile(errors_file);
    process.start(binary_path(), arguments);
}

// Kills a child still running and waits for it, so that no window of this run outlives the object.
Program::~Program()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

// Returns an empty string on success; otherwise the reason, which callers use as skip text.
QString mount_tmpfs(const QString &dir, const QString &options)
{
    if (::geteuid() != 0)
        return QStringLiteral("mounting a file system needs root");
    const ToolRun run = run_to_end(QStringLiteral("mount"), {"-t", "tmpfs", "-o", options, "tmpfs", dir});
    if (!run.finished || run.exit_code != 0)
        return QStringLiteral("cannot mount a tmpfs: ") + run.errors.trimmed();
    return {};
}

SmallDisk::SmallDisk(int kib)
{
    problem = mount_tmpfs(dir.path(), QStringLiteral("size=%1k").arg(kib));
    mounted = problem.isEmpty();
}

SmallDisk::~SmallDisk()
{
    if (mounted)
        run_to_end(QStringLiteral("umount"), {dir.path()});
}

qint64 SmallDisk::free_bytes() const
{
    return QStorageInfo(dir.path()).bytesAvailable();
}

// Fills a file until exactly bytes remain free; asking for more than is free fails. For example,
// leave_free(0) on an empty 64 KiB disk writes every available byte, then checks that the free
// count reads 0.
bool SmallDisk::leave_free(qint64 bytes)
{
    QFile filler(dir.filePath("filler"));
    const qint64 excess = free_bytes() - bytes;
    return excess >= 0 && filler.open(QIODevice::WriteOnly) && filler.write(QByteArray(excess, 'f')) == excess &&
           filler.flush() && free_bytes() == bytes;
}

// Makes a kib KiB FAT image and mounts it on path(), through the kernel's vfat when
// /proc/filesystems lists it and through fusefat otherwise. The statfs magic check confirms the
// mount really happened. problem tells why at the first step that fails.
FatDisk::FatDisk(int kib)
{
    if (::geteuid() != 0) {
        problem = QStringLiteral("mounting a file system needs root");
        return;
    }
    const QString image = image_folder.filePath(QStringLiteral("fat.img"));
    const ToolRun made = run_to_end(QStringLiteral("mkfs.vfat"), {"-C", image, QString::number(kib)});
    if (made.exit_code != 0) {
        problem = QStringLiteral("cannot make a FAT image (mkfs.vfat, from dosfstools): ") + made.errors.trimmed();
        return;
    }
    const bool kernel_fat = file_contents(QStringLiteral("/proc/filesystems")).contains("\tvfat\n");
    const ToolRun mount = kernel_fat ? run_to_end(QStringLiteral("mount"), {"-t", "vfat", "-o", "loop", image, path()})
                                     : run_to_end(QStringLiteral("fusefat"), {"-o", "rw+", image, path()});
    if (mount.exit_code != 0) {
        problem = (kernel_fat ? QStringLiteral("cannot mount a FAT image: ")
                              : QStringLiteral("this kernel has no FAT, and fusefat cannot mount one: ")) +
                  (mount.errors + mount.output).trimmed();
        return;
    }
    // Records which tool the destructor must use to unmount, matching the way the image was
    // mounted.
    unmount = kernel_fat ? QStringLiteral("umount") : QStringLiteral("fusermount");
    // fusefat ends with status 0 where the kernel refused the mount (without CAP_SYS_ADMIN, say).
    struct statfs disk = {};
    mounted = ::statfs(QFile::encodeName(path()).constData(), &disk) == 0 &&
              disk.f_type == (kernel_fat ? MSDOS_SUPER_MAGIC : FUSE_SUPER_MAGIC);
    if (!mounted)
        problem = QStringLiteral("the FAT image did not get mounted (that takes CAP_SYS_ADMIN): ") +
                  (mount.errors + mount.output).trimmed();
}

FatDisk::~FatDisk()
{
    if (mounted)
        run_to_end(unmount, unmount == QStringLiteral("fusermount") ? QStringList{"-u", path()} : QStringList{path()});
}

// The worker thread repeats round until stop is set and counts the finished rounds in done. The
// destructor sets stop and joins, so the round in progress always completes first.
OtherProgram::OtherProgram(std::function<void()> round)
    : worker([this, round = std::move(round)] {
          while (!stop.load()) {
              round();
              ++done;
          }
      })
{
}

OtherProgram::~OtherProgram()
{
    stop = true;
    worker.join();
}

namespace {
// One round of RoomTaker: the file name filled with bytes, kept for half the period, removed for the other half.
std::function<void()> take_and_free_room(const QByteArray &name, qint64 bytes, int period_us)
{
    // Writes go in whole blocks of at most 64 KiB, so the total rounds up: 100000 bytes take two
    // blocks, 131072 bytes in all. A failed open or write only shortens a round.
    const QByteArray block(qMin<qint64>(bytes, 65536), 'r');
    return [name, bytes, period_us, block] {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        for (qint64 taken = 0; fd >= 0 && taken < bytes; taken += block.size())
            if (::write(fd, block.constData(), size_t(block.size())) <= 0)
                break;
        if (fd >= 0)
            ::close(fd);
        std::this_thread::sleep_for(std::chrono::microseconds(period_us) / 2);
        ::unlink(name.constData());
        std::this_thread::sleep_for(std::chrono::microseconds(period_us) / 2);
    };
}
} // namespace

// The file is named room-taker in folder; QFile::encodeName gives the byte path that the POSIX
// calls need.
RoomTaker::RoomTaker(const QString &folder, qint64 bytes, int period_us)
    : OtherProgram(
          take_and_free_room(QFile::encodeName(QDir(folder).filePath(QStringLiteral("room-taker"))), bytes, period_us))
{
}

// As root, permission bits do not stop writes, so root gets a 1 MiB tmpfs mounted there instead;
// others rely on permission bits. why_not holds the reason the folder cannot be made read-only.
ReadOnlyFolder::ReadOnlyFolder(const QString &path) : path(path)
{
    if (!QDir().mkpath(path))
        why_not = QStringLiteral("cannot make ") + path;
    else if (::geteuid() == 0) {
        why_not = mount_tmpfs(path, QStringLiteral("size=1m"));
        mounted = why_not.isEmpty();
    }
}

// Restores owner write permission, so the folder's owner, such as a temporary folder, can remove
// it afterwards.
ReadOnlyFolder::~ReadOnlyFolder()
{
    if (mounted)
        run_to_end(QStringLiteral("umount"), {path});
    else
        set_permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner, QFile::ReadOwner | QFile::WriteOwner);
}

// Either remounts the tmpfs read-only, or removes the write bits and confirms that the folder
// really is no longer writable.
bool ReadOnlyFolder::lock()
{
    if (!why_not.isEmpty())
        return false;
    if (mounted) {
        const ToolRun run = run_to_end(QStringLiteral("mount"), {"-o", "remount,ro", path});
        return run.finished && run.exit_code == 0;
    }
    set_permissions(QFile::ReadOwner | QFile::ExeOwner, QFile::ReadOwner);
    return !QFileInfo(path).isWritable();
}

// Only files directly inside the folder are changed, not subfolders; the folder's own bits are set
// last.
void ReadOnlyFolder::set_permissions(QFile::Permissions folder, QFile::Permissions files)
{
    for (const QFileInfo &file : QDir(path).entryInfoList(QDir::Files | QDir::Hidden))
        QFile::setPermissions(file.filePath(), files);
    QFile::setPermissions(path, folder);
}

// Finds the line starting "field:" in /proc/<pid>/status and returns its number: "VmHWM:    20480
// kB" gives 20480. A missing field or an unreadable file gives -1.
qint64 resident_kib(qint64 pid, const QByteArray &field)
{
    for (const QByteArray &line : file_contents(QStringLiteral("/proc/%1/status").arg(pid)).split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The weak declaration resolves to null unless a sanitizer runtime defines the symbol.
bool under_address_sanitizer()
{
    return __sanitizer_purge_allocator != nullptr;
}

// Purging the sanitizer's allocator first keeps memory it caches from counting. Writing "5" to
// clear_refs resets the kernel's peak resident size, VmHWM.
bool reset_peak_resident()
{
    if (under_address_sanitizer())
        __sanitizer_purge_allocator();
    QFile clear_refs(QStringLiteral("/proc/self/clear_refs"));
    return clear_refs.open(QIODevice::WriteOnly) && clear_refs.write("5") == 1 && clear_refs.flush();
}

// "[%General]" is how QSettings' INI format names the General group; the long Junk value makes the
// file as big as length asks.
bool write_store_with_a_long_value(const QString &file, int length)
{
    const QByteArray text = "[%General]\nBirthday=1990-05-17\n[Junk]\nValue=" + QByteArray(length, 'j') + '\n';
    return QDir().mkpath(QFileInfo(file).path()) && write_file(file, text);
}

// Write i stores position (i, i) through replace_settings_file and reports the peak after it; a
// failed reset or write gives -1 for that write. highest_peak is the largest of all the peaks.
// held_before and held_after are the resident sizes around the whole series.
WritesMemory memory_of_repeated_writes(QSettings &program, int writes)
{
    const qint64 pid = QCoreApplication::applicationPid();
    // The peak is reset before each write, so that memory one write leaves behind shows in the next one's peak.
    const auto write_peak_kib = [&](int i) {
        if (!reset_peak_resident() ||
            replace_settings_file(program.fileName(), {{"MainWindow/Position", QPoint(i, i)}}) !=
                SettingsWrite::Written)
            return qint64(-1);
        // sync also rereads the file written behind this QSettings, so the peak includes reading
        // it back.
        program.sync();
        return resident_kib(pid, "VmHWM");
    };
    WritesMemory memory;
    program.allKeys(); // read all of it, as the first write does
    reset_peak_resident();
    memory.held_before = resident_kib(pid, "VmRSS");
    memory.first_peak = write_peak_kib(0);
    memory.highest_peak = memory.first_peak;
    for (int i = 1; i < writes; ++i)
        memory.highest_peak = std::max(memory.highest_peak, write_peak_kib(i));
    reset_peak_resident();
    memory.held_after = resident_kib(pid, "VmRSS");
    return memory;
}

bool ended(QProcess &process, int timeout_ms)
{
    // waitForFinished says false for a process that has already ended while the test waited for events.
    return process.state() == QProcess::NotRunning || process.waitForFinished(timeout_ms);
}

// Needs an exact whole line, so "Sex=MALE" never matches "Sex=FEMALE". A timeout of 0 checks once.
bool wait_for_stored(const QString &file, const QString &line, int timeout_ms)
{
    return wait_until(
        [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).split('\n').contains(line);
        },
        timeout_ms);
}

// Empty when xdotool fails or prints nothing.
QString xdotool(const QStringList &arguments, int timeout_ms)
{
    return run_to_end(QStringLiteral("xdotool"), arguments, timeout_ms).output.trimmed();
}

namespace {
// The anchored, escaped pattern matches whole titles only, so "Hourwell" does not match "Hourwell
// Help".
QStringList visible_windows_named(const QString &name)
{
    const QString pattern = '^' + QRegularExpression::escape(name) + '$';
    return xdotool({"search", "--onlyvisible", "--name", pattern}).split('\n', Qt::SkipEmptyParts);
}
} // namespace

// The first match, or an empty string when none appeared before the timeout.
QString wait_for_window(const QString &name, int timeout_ms)
{
    QStringList ids;
    wait_until([&] { return !(ids = visible_windows_named(name)).isEmpty(); }, timeout_ms);
    return ids.value(0);
}

bool wait_for_no_window(const QString &name, int timeout_ms)
{
    return wait_until([&] { return visible_windows_named(name).isEmpty(); }, timeout_ms);
}

QStringList visible_windows_of(qint64 pid)
{
    return xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)}).split('\n', Qt::SkipEmptyParts);
}

// Focuses the window first and waits until it has focus; an empty id sends the keys to whatever
// has focus. Every key is sent even after one fails, and the result is true only if all succeeded.
bool press_keys(const QString &window_id, const QStringList &keys)
{
    bool all_taken = true;
    if (!window_id.isEmpty())
        all_taken = run_to_end(QStringLiteral("xdotool"), {"windowfocus", "--sync", window_id}).exit_code == 0;
    for (const QString &key : keys) {
        all_taken = run_to_end(QStringLiteral("xdotool"), {"key", "--clearmodifiers", key}).exit_code == 0 && all_taken;
        QTest::qWait(60); // let the program take each key before the next
    }
    return all_taken;
}

// A popup is a new window of pid that was not visible before the menu key; if several appear, the
// last one listed wins. Entry keys go to whatever has focus, which is the open menu. The result is
// empty when the key failed or no popup appeared.
QString choose_menu_entry(const QString &main, qint64 pid, const QString &menu_key, const QStringList &entry_keys,
                          const QString &picture)
{
    const QStringList before = visible_windows_of(pid);
    if (!press_keys(main, {menu_key}))
        return {};
    QString popup;
    wait_until([&] {
        for (const QString &id : visible_windows_of(pid))
            if (!before.contains(id))
                popup = id;
        return !popup.isEmpty();
    });
    if (popup.isEmpty())
        return {};
    if (!picture.isEmpty())
        screenshot(picture);
    press_keys({}, entry_keys);
    return popup;
}

// Windows titled exactly _app_name, leaving out the ids already known, so that each question can
// be told from earlier ones.
QStringList questions_except(const QStringList &known)
{
    QStringList found;
    for (const QString &id : visible_windows_named(_app_name))
        if (!known.contains(id))
            found << id;
    return found;
}

// Waits up to 10 s and returns the first new window, or an empty string.
QString wait_for_question(const QStringList &known)
{
    QStringList found;
    wait_until([&] { return !(found = questions_except(known)).isEmpty(); }, 10000);
    return found.value(0);
}

// Parses the X=, Y=, WIDTH= and HEIGHT= lines of xdotool's shell output; a field missing from the
// output keeps Geometry's default.
Geometry geometry_of(const QString &window_id)
{
    Geometry g;
    for (const QString &line : xdotool({"getwindowgeometry", "--shell", window_id}).split('\n')) {
        const int value = line.section('=', 1).toInt();
        if (line.startsWith("X="))
            g.x = value;
        else if (line.startsWith("Y="))
            g.y = value;
        else if (line.startsWith("WIDTH="))
            g.width = value;
        else if (line.startsWith("HEIGHT="))
            g.height = value;
    }
    return g;
}

// ImageMagick's import saves the window as a PNG, which is loaded before the temporary folder is
// removed; a failed capture gives a null image.
QImage window_image(const QString &window_id)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("window.png");
    run_to_end(QStringLiteral("import"), {"-window", window_id, path});
    return QImage(path);
}

// Captures the whole screen into HOURWELL_SCREENSHOTS, or the temporary folder. The path is
// returned even if the capture failed.
QString screenshot(const QString &name)
{
    const QString dir = qEnvironmentVariable("HOURWELL_SCREENSHOTS", QDir::tempPath());
    QDir().mkpath(dir);
    const QString path = dir + '/' + name + ".png";
    run_to_end(QStringLiteral("import"), {"-window", "root", path});
    return path;
}

// Remembers whether the variable was set, so that the destructor can tell an empty value from an
// unset one and restore the right state.
EnvironmentScope::EnvironmentScope(const char *name, const QByteArray &value)
    : name(name), previous(qgetenv(name)), had_previous(qEnvironmentVariableIsSet(name))
{
    qputenv(name, value);
}

EnvironmentScope::~EnvironmentScope()
{
    if (had_previous)
        qputenv(name, previous);
    else
        qunsetenv(name);
}

// tzset makes the C library read TZ again. The destructor restores TZ before calling tzset, so
// local time returns to the previous zone.
ZoneScope::ZoneScope(const QByteArray &zone)
{
    tz.emplace("TZ", zone);
    ::tzset();
}

ZoneScope::~ZoneScope()
{
    tz.reset();
    ::tzset();
}

void fix_clock(QDate date, QTime time)
{
    // Built at each reading, so that it is local time in the zone in effect then.
    set_clock([date, time] { return QDateTime(date, time); });
}

// The clock starts at date and time and runs on with real elapsed time; the shared pointer keeps
// the timer alive in every copy of the lambda.
void start_clock_at(QDate date, QTime time)
{
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    set_clock([date, time, since] { return QDateTime(date, time).addMSecs(since->elapsed()); });
}

// The same setup as the program's, plus record_exit in place of the exit function; the
// organisation and application names decide where the default QSettings store lies.
void prepare_application(const char *argv0)
{
    keep_large_allocations_mapped();
    init_file_values(QString::fromLocal8Bit(argv0));
    init_about_text();
    QCoreApplication::setOrganizationName(_author);
    QCoreApplication::setOrganizationDomain(_domain);
    QCoreApplication::setApplicationName(_app_name);
    set_exit_function(record_exit);
}

int recorded_exit_status()
{
    return exit_status;
}
void reset_recorded_exit_status()
{
    exit_status = -1;
}

namespace {
// The test function and row running now, as QtTest names them.
QByteArray current_test()
{
    const char *function = QTest::currentTestFunction();
    const char *row = QTest::currentDataTag();
    return QByteArray(function ? function : "") + ':' + (row ? row : "");
}
} // namespace

// Polls every 10 ms and acts once, on the first active modal widget. The poll gives up when the
// test function or data row changes, or when the time runs out, so an unused poll cannot act in a
// later test. Stopping before act keeps it from firing again while act runs. The returned pointer
// becomes null once the timer has deleted itself.
QPointer<QObject> when_modal(std::function<void(QWidget *)> act, int timeout_ms)
{
    auto *poll = new QTimer(qApp);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, started, timeout_ms, test = current_test()] {
        if (current_test() != test || started->elapsed() > timeout_ms) {
            poll->stop();
            poll->deleteLater();
        } else if (QWidget *modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            act(modal);
        }
    });
    poll->start(10);
    return poll;
}

// button is a QMessageBox::StandardButton value; a box without that button is rejected, and a
// modal that is not a message box is closed. text, when given, must still exist when the box
// appears.
void answer_message_box(int button, QString *text, int timeout_ms)
{
    when_modal(
        [button, text](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                if (text)
                    *text = box->text();
                if (QAbstractButton *b = box->button(QMessageBox::StandardButton(button)))
                    b->click();
                else
                    box->reject();
            } else {
                w->close();
            }
        },
        timeout_ms);
}

} // namespace hourwell::test
