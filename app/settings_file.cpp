// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#include "app/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QSettings>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace hourwell {

namespace {

constexpr int _link_hops_limit = 40;
// Long enough for a peer's write to end, short enough that a stuck peer never freezes the window.
constexpr int _lock_wait_ms = 1500;
constexpr char _access_list[] = "system.posix_acl_access";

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

// The folder a file's absolute path names it in.
QByteArray folder_of(const QByteArray &file)
{
    const qsizetype slash = file.lastIndexOf('/');
    return slash > 0 ? file.left(slash) : QByteArray("/");
}

// Qt keeps what it last read of a settings file, by name, for any later reader. Once the file is empty or gone,
// one more reading has Qt let that go, so a long value is not held on to until the next write.
void let_qt_forget(const QString &file)
{
    const QSettings reading(file, QSettings::IniFormat);
}

// What a write cut short may have left under the new file's name, which only a write holding the lock uses: the
// new file itself, Qt's lock of it and Qt's save file, the new name and six letters or digits.
bool remove_leftovers_of(const QByteArray &fresh)
{
    const QByteArray folder = folder_of(fresh);
    const QByteArray prefix = fresh.mid(fresh.lastIndexOf('/') + 1) + '.';
    const auto close_dir = [](DIR *d) { ::closedir(d); };
    const std::unique_ptr<DIR, decltype(close_dir)> dir(::opendir(folder.constData()), close_dir);
    if (!dir)
        return false;
    QList<QByteArray> leftovers{fresh, fresh + ".lock"};
    while (const dirent *entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        const QByteArray tail = name.mid(prefix.size());
        if (name.startsWith(prefix) && tail.size() == 6 &&
            std::all_of(tail.cbegin(), tail.cend(), [](char c) { return std::isalnum(uchar(c)) != 0; }))
            leftovers << folder + '/' + name;
    }
    return std::all_of(leftovers.cbegin(), leftovers.cend(),
                       [](const QByteArray &name) { return ::unlink(name.constData()) == 0 || errno == ENOENT; });
}

bool copy_file(const QByteArray &from, const QByteArray &to)
{
    const int in = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool copied = out >= 0;
    char buffer[65536];
    for (ssize_t n = 0; copied && (n = ::read(in, buffer, sizeof buffer)) != 0;)
        copied = (n > 0 || errno == EINTR) && (n <= 0 || write_all(out, QByteArray::fromRawData(buffer, n)));
    ::close(in);
    if (out >= 0 && ::close(out) != 0)
        copied = false;
    if (!copied && out >= 0)
        ::unlink(to.constData());
    return copied;
}

// Puts the old file under the new file's name for Qt to merge into, as it merges into the file its own write
// replaces: as a second name, which takes no room, or as a copy where the disk has no such names.
bool start_from_old(const QByteArray &target, const QByteArray &fresh)
{
    return ::link(target.constData(), fresh.constData()) == 0 || copy_file(target, fresh);
}

// Has Qt set the values over the keys of the file fresh holds and write it anew; the keys it then holds. Qt
// may cut the file off without a word: the caller checks it.
std::optional<QStringList> write_with_qt(const QString &fresh, const SettingsValues &values)
{
    QSettings ini(fresh, QSettings::IniFormat);
    for (const auto &[key, value] : values)
        ini.setValue(key, value);
    ini.sync();
    // A format error only says that Qt read what it could of a damaged file, as the program does.
    if (ini.status() == QSettings::AccessError)
        return std::nullopt;
    return ini.allKeys();
}

qint64 msecs_of(const timespec &t)
{
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// Qt takes a settings file of the old size and modification time as unchanged and would go on showing the old
// values, and the clock that stamps files may not have moved on since the old file was written.
bool stamp_later_than(int fd, const struct stat &old)
{
    const qint64 old_msecs = msecs_of(old.st_mtim);
    struct stat now = {};
    for (const qint64 step : {qint64(0), qint64(1), qint64(1000)}) { // the last for a disk that keeps whole seconds
        const qint64 stamp = old_msecs + step;
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(stamp / 1000), long(stamp % 1000) * 1'000'000}};
        if ((step > 0 && ::futimens(fd, times) != 0) || ::fstat(fd, &now) != 0)
            return false;
        if (msecs_of(now.st_mtim) > old_msecs)
            return true;
    }
    return false;
}

// What a call that fills a buffer gives, asked first for the size it needs, and again if that grew meanwhile.
std::optional<QByteArray> read_sized(const std::function<ssize_t(char *, size_t)> &read)
{
    for (;;) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray value(size, '\0');
        const ssize_t got = read(value.data(), size_t(value.size()));
        if (got >= 0)
            return value.left(got);
        if (errno != ERANGE)
            return std::nullopt;
    }
}

QByteArray attribute_names(const QByteArray &file)
{
    return read_sized([&](char *names, size_t size) { return ::llistxattr(file.constData(), names, size); })
        .value_or(QByteArray());
}

std::optional<QByteArray> attribute(const QByteArray &file, const char *name)
{
    return read_sized([&](char *value, size_t size) { return ::lgetxattr(file.constData(), name, value, size); });
}

// The old file's extended attributes, where this process may set them. Its access list must come along, and a
// list the new file took from its folder must go, so that a rewrite never widens who may use the file.
bool carry_attributes(const QByteArray &old_file, int fd)
{
    bool listed = false;
    const QByteArray names = attribute_names(old_file);
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        const std::optional<QByteArray> value = attribute(old_file, name.constData());
        const bool set = value && ::fsetxattr(fd, name.constData(), value->constData(), size_t(value->size()), 0) == 0;
        if (name == _access_list) {
            if (!set)
                return false;
            listed = true;
        }
    }
    return listed || ::fremovexattr(fd, _access_list) == 0 || errno == ENODATA || errno == ENOTSUP;
}

// The old file's owner (where this process may give it, as root may), permissions and attributes, so that a write
// changes the settings and nothing else about the file.
bool take_over(int fd, const QByteArray &old_file, const struct stat &old)
{
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
        (void)::fchown(fd, old.st_uid, old.st_gid);
    return ::fchmod(fd, old.st_mode & 07777) == 0 && carry_attributes(old_file, fd);
}

// The lines of a settings file as Qt writes them: a header for each group, one line for each key (Qt escapes
// every line break and bracket within them), a blank line between groups.
struct IniShape
{
    qint64 headers = 0;
    qint64 entries = 0;
    bool whole_lines = true;
    bool operator==(const IniShape &other) const
    {
        return headers == other.headers && entries == other.entries && whole_lines == other.whole_lines;
    }
};

// What Qt's text of these keys looks like: Qt groups a key by what comes before its first slash.
IniShape shape_of_keys(const QStringList &keys)
{
    QSet<QString> groups;
    for (const QString &key : keys) {
        const qsizetype slash = key.indexOf('/');
        groups.insert(slash < 0 ? QString() : key.left(slash));
    }
    return {groups.size(), keys.size(), true};
}

std::optional<IniShape> shape_of_file(int fd)
{
    IniShape shape;
    char buffer[65536];
    bool line_start = true;
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            if (line_start && buffer[i] != '\n')
                ++(buffer[i] == '[' ? shape.headers : shape.entries);
            line_start = buffer[i] == '\n';
        }
        at += n;
    }
    shape.whole_lines = line_start;
    return shape;
}

// Makes the file Qt wrote at fresh the old file's successor, on the disk and not only in its cache: a new file
// (where Qt failed, fresh may still be the old file's second name) that is all of the text of the keys Qt holds,
// since Qt may cut it off without a word, with the old file's owner, permissions and attributes.
bool finish_new_file(const QByteArray &fresh, const QStringList &keys, const QByteArray &target,
                     const std::optional<struct stat> &old)
{
    const int fd = ::open(fresh.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat made = {};
    bool finished = ::fstat(fd, &made) == 0 && S_ISREG(made.st_mode) &&
                    (!old || made.st_ino != old->st_ino || made.st_dev != old->st_dev) &&
                    shape_of_file(fd) == shape_of_keys(keys);
    if (finished && old)
        finished = take_over(fd, target, *old) && stamp_later_than(fd, *old);
    finished = finished && ::fsync(fd) == 0;
    return ::close(fd) == 0 && finished;
}

// So that the new name survives a power cut as well as the new contents.
void sync_folder(const QByteArray &file)
{
    const int fd = ::open(folder_of(file).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
        const QByteArray folder = real_path(folder_of(name));
        if (folder.isEmpty())
            return {};
        const QByteArray file = (folder == "/" ? QByteArray() : folder) + '/' + name.mid(name.lastIndexOf('/') + 1);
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

SettingsWrite replace_settings_file(const QString &path, const SettingsValues &values,
                                    const std::function<void()> &before_writing)
{
    const QFileInfo settings(path);
    if (!QDir().mkpath(settings.absolutePath()))
        return SettingsWrite::NotWritten;
    // The lock Qt's own write takes, beside the path the program names.
    QLockFile lock(settings.absoluteFilePath() + QStringLiteral(".lock"));
    if (!lock.tryLock(_lock_wait_ms))
        return lock.error() == QLockFile::LockFailedError ? SettingsWrite::LockBusy : SettingsWrite::NotWritten;
    std::optional<struct stat> old;
    const QByteArray target = replaceable_target(settings.absoluteFilePath(), &old);
    const QByteArray fresh = target + ".new";
    if (target.isEmpty() || !remove_leftovers_of(fresh) || (old && !start_from_old(target, fresh)))
        return SettingsWrite::NotWritten;
    if (before_writing)
        before_writing();
    const QString fresh_name = QFile::decodeName(fresh);
    const std::optional<QStringList> keys = write_with_qt(fresh_name, values);
    const bool replaced =
        keys && finish_new_file(fresh, *keys, target, old) && ::rename(fresh.constData(), target.constData()) == 0;
    if (!replaced)
        ::unlink(fresh.constData());
    let_qt_forget(fresh_name);
    if (!replaced)
        return SettingsWrite::NotWritten;
    sync_folder(target);
    return SettingsWrite::Written;
}

} // namespace hourwell
