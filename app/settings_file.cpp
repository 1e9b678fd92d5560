// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#include "app/settings_file.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSet>
#include <QSettings>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <numeric>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace hourwell {

namespace {

constexpr int _link_hops_limit = 40;
// Long enough for a peer's write to end, short enough that a stuck peer never freezes the window.
constexpr int _lock_wait_ms = 1500;
constexpr char _access_list[] = "system.posix_acl_access";
// The names the new file may have beside the settings file, first choice first; another program's folder or pipe
// at one of them (or at Qt's lock beside it) only moves the new file to the next.
constexpr const char *_new_file_suffixes[] = {".new", ".new1", ".new2"};
// Qt buffers the lines it writes, 16 KiB at a time, and notices a buffer that does not reach the disk whole, all but
// the last one, whose loss the shape of the lines shows. A longer line goes to the disk at once and may lose its end
// there without a word: lines longer than this are compared one by one.
constexpr qsizetype _long_line = 4096;
// A value whose text is longer than this may make a long line: Qt writes a character as up to eight.
constexpr qsizetype _long_value = _long_line / 8;
// More than the stores Qt's cache of unused ones holds.
constexpr size_t _parked_limit = 16;

// A file or folder descriptor that is closed when this goes.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Q_DISABLE_COPY_MOVE(Descriptor)

    bool valid() const { return fd >= 0; }
    int get() const { return fd; }
    // Closes it and says whether everything written through it reached the file.
    bool close()
    {
        const bool closed = ::close(fd) == 0;
        fd = -1;
        return closed;
    }

private:
    int fd;
};

// The name under which Qt opens what an open descriptor leads to: short whatever the path, and bound to that file
// or folder, not to its path.
QString name_of_descriptor(int fd)
{
    return QStringLiteral("/proc/self/fd/") + QString::number(fd);
}

// Qt keeps what it last read of a settings file, by name, for any later reader. Once the name leads nowhere, one
// more reading of it has Qt let that go, so a long value is not held until the next write. fd, which the name goes
// through, is pointed at /dev/null first; it stays taken meanwhile, so the name cannot come to lead to another file.
bool lead_nowhere(int fd)
{
    const Descriptor nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    return nothing.valid() && ::dup3(nothing.get(), fd, O_CLOEXEC) >= 0;
}

void let_qt_forget(int fd, const QString &name)
{
    if (lead_nowhere(fd))
        const QSettings reading(name, QSettings::IniFormat);
}

// Qt also keeps a store whose values it could not write, and a reader of its name would have Qt try to write them
// once more. So that no later write names it, the folder descriptor of that name stays taken, leading nowhere, until
// Qt has dropped the store: its cache of unused stores holds ten at the most, the oldest going first.
void park_descriptor(int fd)
{
    static std::deque<int> parked;
    if (!lead_nowhere(fd)) {
        ::close(fd);
        return;
    }
    parked.push_back(fd);
    if (parked.size() > _parked_limit) {
        ::close(parked.front());
        parked.pop_front();
    }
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

// The folder a file's absolute path names it in.
QByteArray folder_of(const QByteArray &file)
{
    const qsizetype slash = file.lastIndexOf('/');
    return slash > 0 ? file.left(slash) : QByteArray("/");
}

QByteArray name_in_folder(const QByteArray &file)
{
    return file.mid(file.lastIndexOf('/') + 1);
}

// Clears a name of the program's own for a new file: what a write cut short left there goes, while anything that is
// neither a file nor a link (another program's folder, say) stays, and the name cannot be used.
bool clear_name(int folder, const QByteArray &name)
{
    struct stat there = {};
    if (::fstatat(folder, name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    return (S_ISREG(there.st_mode) || S_ISLNK(there.st_mode)) && ::unlinkat(folder, name.constData(), 0) == 0;
}

// The new file's name: the first of the program's names that is free, or freed, together with the name of the lock
// Qt takes beside it. Empty when none is.
QByteArray free_new_name(int folder, const QByteArray &target_name)
{
    for (const char *suffix : _new_file_suffixes) {
        const QByteArray name = target_name + suffix;
        if (clear_name(folder, name) && clear_name(folder, name + ".lock"))
            return name;
    }
    return {};
}

bool copy_file(int folder, const QByteArray &from, const QByteArray &to)
{
    const Descriptor in(::openat(folder, from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!in.valid())
        return false;
    Descriptor out(::openat(folder, to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    bool copied = out.valid();
    char buffer[65536];
    for (ssize_t n = 0; copied && (n = ::read(in.get(), buffer, sizeof buffer)) != 0;)
        copied = (n > 0 || errno == EINTR) && (n <= 0 || write_all(out.get(), QByteArray::fromRawData(buffer, n)));
    if (out.valid() && !out.close())
        copied = false;
    if (!copied)
        ::unlinkat(folder, to.constData(), 0);
    return copied;
}

// Puts the old file under the new file's name for Qt to merge into, as it merges into the file its own write
// replaces: as a second name, which takes no room, or as a copy where the disk has no such names or the file has
// as many as it may.
bool start_from_old(int folder, const QByteArray &target_name, const QByteArray &fresh)
{
    return ::linkat(folder, target_name.constData(), folder, fresh.constData(), 0) == 0 ||
           copy_file(folder, target_name, fresh);
}

// What Qt's reader gives back for a value Qt's writer wrote, where that is certain: numbers and truth values come
// back as their text, a list of one as that one text. Nothing for what is not checked that way.
std::optional<QVariant> as_read_back(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return QVariant(value.toString());
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QPoint:
    case QMetaType::QSize:
    case QMetaType::QRect:
        return value;
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        if (list.size() == 1)
            return QVariant(list.first());
        return list.isEmpty() ? std::nullopt : std::optional<QVariant>(value);
    }
    default:
        return std::nullopt;
    }
}

// A value told by its type, length and a hash of its contents: a value cut short or run together with the next
// line never passes for it, and holding it keeps no copy of a long value alive.
struct ValuePrint
{
    int type = QMetaType::UnknownType;
    qsizetype length = 0;
    size_t hash = 0;
    bool operator==(const ValuePrint &other) const
    {
        return type == other.type && length == other.length && hash == other.hash;
    }
};

ValuePrint print_of(const QVariant &value)
{
    ValuePrint print{value.metaType().id(), 0, 0};
    switch (print.type) {
    case QMetaType::QString: {
        const QString text = value.toString();
        print.length = text.size();
        print.hash = qHash(QStringView(text), 0);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        print.length = bytes.size();
        print.hash = qHash(QByteArrayView(bytes), 0);
        break;
    }
    case QMetaType::QStringList:
        for (const QString &text : value.toStringList()) {
            print.length += text.size() + 1;
            print.hash = qHashMulti(print.hash, QStringView(text));
        }
        break;
    default: {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << value;
        print.length = bytes.size();
        print.hash = qHash(QByteArrayView(bytes), 0);
        break;
    }
    }
    return print;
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
    bool operator!=(const IniShape &other) const { return !(*this == other); }
};

// The long lines of a file, each told by its length and a hash of its bytes, in the order they come.
using LongLines = QList<std::pair<qsizetype, size_t>>;

// What the new file must be: its lines, and what Qt's reader must find in it wherever Qt can look a key up again.
struct Expected
{
    IniShape shape;
    QList<std::pair<QString, ValuePrint>> values;
    bool long_values_set = true; // a value written now may make a long line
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

bool has_long_value(const SettingsValues &values)
{
    const auto length_of = [](const QVariant &value) {
        switch (value.metaType().id()) {
        case QMetaType::QStringList: {
            const QStringList list = value.toStringList();
            return std::accumulate(list.cbegin(), list.cend(), qsizetype(0),
                                   [](qsizetype sum, const QString &text) { return sum + text.size() + 2; });
        }
        case QMetaType::QByteArray:
            return value.toByteArray().size();
        default:
            return value.toString().size();
        }
    };
    return std::any_of(values.cbegin(), values.cend(),
                       [&](const auto &entry) { return entry.first.size() + length_of(entry.second) > _long_value; });
}

Expected expected_of(const QSettings &written, const SettingsValues &values)
{
    Expected expected;
    expected.long_values_set = has_long_value(values);
    const QStringList keys = written.allKeys();
    expected.shape = shape_of_keys(keys);
    for (const QString &key : keys)
        if (const std::optional<QVariant> back = as_read_back(written.value(key)))
            expected.values.append({key, print_of(*back)});
    return expected;
}

// Has Qt set the values over the keys of the file fresh holds in folder and write it anew; what the new file must
// be then. Qt may cut it off without a word: the caller checks it.
std::optional<Expected> write_with_qt(int folder, const QByteArray &fresh, const SettingsValues &values)
{
    // A descriptor of its own for the folder as Qt names it, so that every name Qt makes is short, whatever the
    // settings path, and can be made to lead nowhere afterwards.
    const int qt_folder = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (qt_folder < 0)
        return std::nullopt;
    const QString name = name_of_descriptor(qt_folder) + '/' + QFile::decodeName(fresh);
    std::optional<Expected> expected;
    {
        QSettings ini(name, QSettings::IniFormat);
        for (const auto &[key, value] : values)
            ini.setValue(key, value);
        ini.sync();
        // A format error only says that Qt read what it could of a damaged file, as the program does.
        if (ini.status() != QSettings::AccessError)
            expected = expected_of(ini, values);
    }
    if (!expected) {
        park_descriptor(qt_folder);
        return std::nullopt;
    }
    let_qt_forget(qt_folder, name);
    ::close(qt_folder);
    return expected;
}

struct FileLines
{
    IniShape shape;
    LongLines long_lines;
};

// The lines of the file fd leads to, read through once, as a map of it: a long line is hashed where it lies.
std::optional<FileLines> lines_of_file(int fd)
{
    struct stat file = {};
    if (::fstat(fd, &file) != 0)
        return std::nullopt;
    FileLines lines;
    if (file.st_size == 0)
        return lines;
    const size_t size = size_t(file.st_size);
    void *const map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED)
        return std::nullopt;
    const auto *const text = static_cast<const char *>(map);
    const char *const end = text + size;
    for (const char *line = text; line < end;) {
        if (*line != '\n')
            ++(*line == '[' ? lines.shape.headers : lines.shape.entries);
        const auto *line_end = static_cast<const char *>(std::memchr(line, '\n', size_t(end - line)));
        const qsizetype length = (line_end ? line_end : end) - line;
        if (length > _long_line)
            lines.long_lines.append({length, qHash(QByteArrayView(line, length), 0)});
        lines.shape.whole_lines = line_end != nullptr;
        line = line_end ? line_end + 1 : end;
    }
    ::munmap(map, size);
    return lines;
}

// Whether Qt's reader finds every value it should in the file fd leads to, read under a name Qt has no store for.
bool values_read_back(int fd, const Expected &expected)
{
    const Descriptor reading(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!reading.valid())
        return false;
    const QString name = name_of_descriptor(reading.get());
    bool all_there = true;
    {
        const QSettings file(name, QSettings::IniFormat);
        all_there = file.status() != QSettings::AccessError &&
                    std::all_of(expected.values.cbegin(), expected.values.cend(),
                                [&](const auto &entry) { return print_of(file.value(entry.first)) == entry.second; });
    }
    let_qt_forget(reading.get(), name);
    return all_there;
}

qint64 msecs_of(const timespec &t)
{
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// Qt takes a settings file of the old size and modification time as unchanged and would go on showing the old
// values, and the clock that stamps files may not have moved on since the old file was written. A disk that keeps
// times to the second, or to two seconds as FAT does, needs a step that large. Where no step helps the file is
// still taken.
void stamp_later_than(int fd, const struct stat &old)
{
    const qint64 old_msecs = msecs_of(old.st_mtim);
    struct stat now = {};
    for (const qint64 step : {qint64(0), qint64(1), qint64(1000), qint64(2000)}) {
        const qint64 stamp = old_msecs + step;
        // The access time too: fusefat leaves a time that comes alone as it was.
        const timespec times[2] = {old.st_atim, {time_t(stamp / 1000), long(stamp % 1000) * 1'000'000}};
        if ((step > 0 && ::futimens(fd, times) != 0) || ::fstat(fd, &now) != 0 || msecs_of(now.st_mtim) > old_msecs)
            return;
    }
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

// The old file's permissions, or none wider: a disk that keeps no permissions of its own (FAT) gives every file
// the same, and refuses to change them.
bool take_permissions(int fd, mode_t old_mode)
{
    struct stat made = {};
    return ::fchmod(fd, old_mode & 07777) == 0 ||
           (::fstat(fd, &made) == 0 && (made.st_mode & 07777 & ~(old_mode & 07777)) == 0);
}

// The old file's owner (where this process may give it, as root may), permissions and attributes, so that a write
// changes the settings and nothing else about the file.
bool take_over(int fd, const QByteArray &old_file, const struct stat &old)
{
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
        (void)::fchown(fd, old.st_uid, old.st_gid);
    return take_permissions(fd, old.st_mode) && carry_attributes(old_file, fd);
}

// Whether the file fd leads to is all of the text Qt meant, since Qt may cut it off without a word: its lines are
// those of the keys Qt holds, and its long lines, which Qt may have cut, are the old file's at target, of values
// Qt kept as they were, or else Qt's reader finds the values in it. A long line cut short may be short now, so the
// long lines of the two must be the same.
bool all_of_qts_text(int fd, const Expected &expected, const QByteArray &target, bool had_old)
{
    const std::optional<FileLines> lines = lines_of_file(fd);
    if (!lines || lines->shape != expected.shape)
        return false;
    std::optional<FileLines> old_lines = FileLines();
    if (had_old) {
        const Descriptor old_file(::open(target.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        old_lines = old_file.valid() ? lines_of_file(old_file.get()) : std::nullopt;
    }
    return (!expected.long_values_set && old_lines && lines->long_lines == old_lines->long_lines) ||
           values_read_back(fd, expected);
}

// Makes the file Qt wrote, open as fd, the old file's successor, on the disk and not only in its cache: a new file
// (where Qt failed, it may still be the old file's second name) that is all of the text Qt meant, with the old
// file's owner, permissions and attributes.
bool finish_new_file(int fd, const Expected &expected, const QByteArray &target, const std::optional<struct stat> &old)
{
    struct stat made = {};
    bool finished = ::fstat(fd, &made) == 0 && S_ISREG(made.st_mode) &&
                    (!old || made.st_ino != old->st_ino || made.st_dev != old->st_dev) &&
                    all_of_qts_text(fd, expected, target, old.has_value());
    if (finished && old) {
        stamp_later_than(fd, *old);
        finished = take_over(fd, target, *old);
    }
    return finished && ::fsync(fd) == 0;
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
        const QByteArray file = (folder == "/" ? QByteArray() : folder) + '/' + name_in_folder(name);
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

bool settings_text_is_whole(const QString &file, const QSettings &meant, const SettingsValues &set, const QString &old)
{
    const Descriptor text(::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC));
    return text.valid() && all_of_qts_text(text.get(), expected_of(meant, set), QFile::encodeName(old), !old.isEmpty());
}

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
    if (target.isEmpty())
        return SettingsWrite::NotWritten;
    Descriptor folder(::open(folder_of(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const QByteArray target_name = name_in_folder(target);
    const QByteArray fresh = folder.valid() ? free_new_name(folder.get(), target_name) : QByteArray();
    if (fresh.isEmpty() || (old && !start_from_old(folder.get(), target_name, fresh)))
        return SettingsWrite::NotWritten;
    if (before_writing)
        before_writing();
    const std::optional<Expected> expected = write_with_qt(folder.get(), fresh, values);
    const Descriptor made(expected ? ::openat(folder.get(), fresh.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1);
    if (!made.valid() || !finish_new_file(made.get(), *expected, target, old) ||
        ::renameat(folder.get(), fresh.constData(), folder.get(), target_name.constData()) != 0) {
        ::unlinkat(folder.get(), fresh.constData(), 0);
        return SettingsWrite::NotWritten;
    }
    // Some disks give a file a time of their own as it takes the old one's name (fusefat's FAT does).
    if (old)
        stamp_later_than(made.get(), *old);
    // So that the new name survives a power cut as well as the new contents.
    ::fsync(made.get());
    ::fsync(folder.get());
    return SettingsWrite::Written;
}

} // namespace hourwell
