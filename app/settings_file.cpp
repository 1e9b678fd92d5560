// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#include "app/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QSettings>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace hourwell {

namespace {

constexpr int _link_hops_limit = 40;
// Long enough for a peer's write to end, short enough that a stuck peer never freezes the window.
constexpr int _lock_wait_ms = 1500;

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Qt keeps what it last read of a settings file, by name, for any later reader. Once the file is empty or gone,
// one more reading has Qt let that go, so a long value is not held on to until the next write.
void let_qt_forget(const QString &file)
{
    const QSettings reading(file, QSettings::IniFormat);
}

// The scratch file of this process in the temporary folder, made afresh for each write under the one name chosen
// at the first, since Qt keeps what it reads of every name it is given; empty when it cannot be made. The program
// ends without unwinding, so the file lives only while a write uses it.
QString scratch_file()
{
    static QString name;
    if (!name.isEmpty()) {
        const int fd =
            ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 && ::close(fd) == 0)
            return name;
    }
    // The first write, or something else has taken the name since.
    QTemporaryFile scratch(QDir(QDir::tempPath()).filePath(QStringLiteral("Hourwell-settings.XXXXXX")));
    scratch.setAutoRemove(false);
    name = scratch.open() ? scratch.fileName() : QString();
    return name;
}

// Qt's INI text of the settings at path with values set over them, and the keys it holds. Qt makes it in the
// scratch file, and may cut it off there without a word: the caller checks it.
QByteArray ini_text(const QString &path, const SettingsValues &values, QStringList *keys)
{
    const QString scratch = scratch_file();
    if (scratch.isEmpty())
        return {};
    {
        // The other keys come from the program's own reading of the file, whose values Qt shares, not copies:
        // a damaged file can hold a very long one.
        const QSettings current(path, QSettings::IniFormat);
        QSettings ini(scratch, QSettings::IniFormat);
        ini.clear(); // whatever an earlier write left in it
        QSet<QString> own;
        for (const auto &[key, value] : values) {
            ini.setValue(key, value);
            own.insert(key);
        }
        for (const QString &key : current.allKeys())
            if (!own.contains(key))
                ini.setValue(key, current.value(key));
        ini.sync();
        // A format error only says that Qt read what it could of a damaged file, as the program does.
        if (ini.status() != QSettings::AccessError)
            *keys = ini.allKeys();
    }
    const QByteArray text = keys->isEmpty() ? QByteArray() : contents(scratch);
    QFile::remove(scratch);
    let_qt_forget(scratch);
    return text;
}

// Whether a file that Qt reads as text was all of the text Qt meant to write. Qt ends every line, so a text
// cut off inside a line does not end with one, and a text cut off at a line's end has lost a key. Qt folds
// the case of a group named "general", so the keys are compared without case.
bool holds_every_key(const QString &file, const QByteArray &text, const QStringList &keys)
{
    if (!text.endsWith('\n'))
        return false;
    QSet<QString> found;
    for (const QString &key : QSettings(file, QSettings::IniFormat).allKeys())
        found.insert(key.toLower());
    return std::all_of(keys.cbegin(), keys.cend(), [&](const QString &key) { return found.contains(key.toLower()); });
}

bool write_all(int fd, const QByteArray &text)
{
    for (qsizetype done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Qt takes a settings file of the old size and modification time as unchanged and would go on showing the old
// values, and the clock that stamps files may not have moved on since the old file was written.
bool stamp_later_than(int fd, const struct stat &old)
{
    const auto msecs = [](const timespec &t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000; };
    struct stat now = {};
    if (::fstat(fd, &now) != 0)
        return false;
    if (msecs(now.st_mtim) > msecs(old.st_mtim))
        return true;
    timespec times[2] = {{0, UTIME_OMIT}, old.st_mtim};
    times[1].tv_nsec += 1'000'000;
    if (times[1].tv_nsec >= 1'000'000'000) {
        times[1].tv_sec += 1;
        times[1].tv_nsec -= 1'000'000'000;
    }
    return ::futimens(fd, times) == 0;
}

// The old file's owner (where this process may give it, as root may) and permissions, so that a write changes
// the settings and nothing else about the file.
bool take_over(int fd, const struct stat &old)
{
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
        (void)::fchown(fd, old.st_uid, old.st_gid);
    return ::fchmod(fd, old.st_mode & 07777) == 0 && stamp_later_than(fd, old);
}

// Makes the file name hold text, on the disk and not only in its cache, with the old file's owner and permissions
// where there is one (else those a new settings file gets). One that a crash left under that name, even a link,
// goes first.
bool write_new_file(const QByteArray &name, const QByteArray &text, const struct stat *old)
{
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        return false;
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool whole = write_all(fd, text) && (!old || take_over(fd, *old)) && ::fsync(fd) == 0;
    whole = ::close(fd) == 0 && whole;
    if (!whole)
        ::unlink(name.constData());
    return whole;
}

// So that the new name survives a power cut as well as the new contents.
void sync_folder(const QByteArray &file)
{
    const QByteArray folder = file.left(std::max(qsizetype(1), file.lastIndexOf('/')));
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QByteArray real_path(const QByteArray &path)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr), &std::free);
    return real ? QByteArray(real.get()) : QByteArray();
}

// The file that the kernel opens through an absolute path: links are followed from the real folder they lie in,
// not from the text of the path, so ".." in a link leads where it leads the kernel. A name that does not exist
// yet gives its real folder and that name. Empty when the folder is missing or the links go on too long.
QByteArray kernel_target(const QByteArray &path)
{
    QByteArray name = path;
    for (int hops = 0; hops < _link_hops_limit; ++hops) {
        const QByteArray real = real_path(name);
        if (!real.isEmpty())
            return real;
        const qsizetype slash = name.lastIndexOf('/');
        const QByteArray folder = real_path(slash > 0 ? name.left(slash) : QByteArray("/"));
        if (folder.isEmpty())
            return {};
        const QByteArray file = (folder == "/" ? QByteArray() : folder) + '/' + name.mid(slash + 1);
        char link[PATH_MAX];
        const ssize_t length = ::readlink(file.constData(), link, sizeof link);
        if (length < 0)
            return errno == ENOENT ? file : QByteArray();
        if (length == ssize_t(sizeof link))
            return {};
        const QByteArray next(link, length);
        name = next.startsWith('/') ? next : folder + '/' + next;
    }
    return {};
}

// The file to replace for the settings path, as Qt would write it: none where that is not a regular file or
// where this user may not write it. *old describes it where there is one yet.
QByteArray replaceable_target(const QString &path, std::optional<struct stat> *old)
{
    const QByteArray target = kernel_target(QFile::encodeName(path));
    if (target.isEmpty())
        return {};
    struct stat info = {};
    if (::stat(target.constData(), &info) != 0)
        return errno == ENOENT ? target : QByteArray();
    *old = info;
    return S_ISREG(info.st_mode) && ::access(target.constData(), W_OK) == 0 ? target : QByteArray();
}

} // namespace

bool replace_settings_file(const QString &path, const SettingsValues &values,
                           const std::function<void()> &before_writing)
{
    const QFileInfo settings(path);
    if (!QDir().mkpath(settings.absolutePath()))
        return false;
    // The lock Qt's own write takes, beside the path the program names.
    QLockFile lock(settings.absoluteFilePath() + QStringLiteral(".lock"));
    if (!lock.tryLock(_lock_wait_ms))
        return false;
    std::optional<struct stat> old;
    const QByteArray target = replaceable_target(settings.absoluteFilePath(), &old);
    QStringList keys;
    const QByteArray text = target.isEmpty() ? QByteArray() : ini_text(path, values, &keys);
    if (text.isEmpty())
        return false;
    if (before_writing)
        before_writing();
    const QByteArray fresh = target + ".new";
    const QString fresh_name = QFile::decodeName(fresh);
    if (!write_new_file(fresh, text, old ? &*old : nullptr))
        return false;
    const bool replaced = contents(fresh_name) == text && holds_every_key(fresh_name, text, keys) &&
                          ::rename(fresh.constData(), target.constData()) == 0;
    if (!replaced)
        ::unlink(fresh.constData());
    let_qt_forget(fresh_name);
    if (replaced)
        sync_folder(target);
    return replaced;
}

} // namespace hourwell
