// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The settings write: lock, new file, Qt's write, check, rename. See settings_file.h for the files it uses.
#include "app/settings_file.h"

#include "app/file_ops.h"
#include "app/qt_settings_cache.h"
#include "app/settings_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace hourwell {

namespace {

// Long enough for another writer's write to end, short enough that a stuck one never freezes the window for long.
constexpr int _lock_wait_ms = 1500;
// The new file's possible names, first choice first. Another program's folder or pipe at one of them, or at Qt's
// lock beside it, moves the new file to the next.
constexpr const char *_new_file_suffixes[] = {".new", ".new1", ".new2"};

// The file to replace for the settings path: the regular file open(2) reaches through it, which this user may
// write, or a free name in a real folder. Empty otherwise. *old describes the file where there is one.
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

int open_folder(const QByteArray &folder)
{
    return ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The first of the new file's names that is free, or could be freed along with Qt's lock name beside it; empty
// when none could.
QByteArray free_new_name(int folder, const QByteArray &target_name)
{
    for (const char *suffix : _new_file_suffixes) {
        const QByteArray name = target_name + suffix;
        if (free_name(folder, name) && free_name(folder, name + ".lock"))
            return name;
    }
    return {};
}

// Puts the old file at the new file's name, for Qt to merge the values into as its own write does: as a hard link,
// or as a copy where the disk has no hard links or the file has reached its link limit (EMLINK).
bool seed_from_old(int folder, const QByteArray &target_name, const QByteArray &fresh)
{
    return ::linkat(folder, target_name.constData(), folder, fresh.constData(), 0) == 0 ||
           copy_file(folder, target_name, fresh);
}

// Has Qt set the values over the keys of the file fresh in folder and write it anew. Returns what the file must
// then hold, or nothing where Qt reports that it could not write it.
std::optional<ExpectedSettingsText> write_with_qt(int folder, const QByteArray &fresh, const SettingsValues &values)
{
    // A path of this write's own, so that Qt's QConfFile cache holds nothing of it afterwards.
    QtSettingsPath qt_path(folder, fresh);
    if (!qt_path.valid())
        return std::nullopt;
    std::optional<ExpectedSettingsText> expected;
    {
        QSettings ini(qt_path.path(), QSettings::IniFormat);
        for (const auto &[key, value] : values)
            ini.setValue(key, value);
        ini.sync();
        // A FormatError only says that Qt read what it could of a damaged file, as the program's own store does.
        if (ini.status() != QSettings::AccessError)
            expected.emplace(ini, values);
    }
    if (!expected)
        qt_path.keep_unsaved_values_unreachable();
    return expected;
}

// Whether fd refers to a regular file other than the old one: where Qt failed, fresh may still be its hard link.
bool is_new_regular_file(int fd, const std::optional<struct stat> &old)
{
    struct stat made = {};
    return ::fstat(fd, &made) == 0 && S_ISREG(made.st_mode) &&
           (!old || made.st_ino != old->st_ino || made.st_dev != old->st_dev);
}

// Gives the new file an mtime later than the old one's, then the old one's owner, mode and attributes.
bool carry_over_from_old(int fd, const QByteArray &target, const std::optional<struct stat> &old)
{
    if (!old)
        return true;
    stamp_later_than(fd, *old);
    return take_over(fd, target, *old);
}

// Whether the target is still the file the write started from. Another program that rewrote it in place, replaced
// or created it meanwhile keeps its file: Qt may have read it half written.
bool unchanged_since(const QByteArray &target, const std::optional<struct stat> &old)
{
    struct stat now = {};
    if (::lstat(target.constData(), &now) != 0)
        return !old && errno == ENOENT;
    return old && now.st_dev == old->st_dev && now.st_ino == old->st_ino && now.st_size == old->st_size &&
           now.st_mtim.tv_sec == old->st_mtim.tv_sec && now.st_mtim.tv_nsec == old->st_mtim.tv_nsec;
}

SettingsWrite discard(int folder, const QByteArray &fresh)
{
    ::unlinkat(folder, fresh.constData(), 0);
    return SettingsWrite::NotWritten;
}

} // namespace

SettingsWrite replace_settings_file(const QString &path, const SettingsValues &values,
                                    const std::function<void()> &before_writing)
{
    const QFileInfo settings(path);
    if (!QDir().mkpath(settings.absolutePath()))
        return SettingsWrite::NotWritten;
    QLockFile lock(settings.absoluteFilePath() + QStringLiteral(".lock"));
    if (!lock.tryLock(_lock_wait_ms))
        return lock.error() == QLockFile::LockFailedError ? SettingsWrite::LockBusy : SettingsWrite::NotWritten;
    std::optional<struct stat> old;
    const QByteArray target = replaceable_target(settings.absoluteFilePath(), &old);
    const QByteArray target_name = name_in_folder(target);
    const Descriptor folder(target.isEmpty() ? -1 : open_folder(folder_of(target)));
    const QByteArray fresh = folder.valid() ? free_new_name(folder.get(), target_name) : QByteArray();
    if (fresh.isEmpty() || (old && !seed_from_old(folder.get(), target_name, fresh)))
        return SettingsWrite::NotWritten;
    if (before_writing)
        before_writing();
    const std::optional<ExpectedSettingsText> expected = write_with_qt(folder.get(), fresh, values);
    const Descriptor made(expected ? ::openat(folder.get(), fresh.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1);
    const bool ready = made.valid() && is_new_regular_file(made.get(), old) &&
                       expected->is_whole(made.get(), old ? target : QByteArray()) &&
                       carry_over_from_old(made.get(), target, old) && ::fsync(made.get()) == 0;
    if (!ready || !unchanged_since(target, old) ||
        ::renameat(folder.get(), fresh.constData(), folder.get(), target_name.constData()) != 0)
        return discard(folder.get(), fresh);
    // Some disks give a file a time of their own when it is renamed (fusefat does).
    if (old)
        stamp_later_than(made.get(), *old);
    ::fsync(made.get());
    // So that the rename, and not only the new contents, survives a power cut.
    ::fsync(folder.get());
    return SettingsWrite::Written;
}

} // namespace hourwell
