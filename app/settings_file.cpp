// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#include "app/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QSettings>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hourwell {

namespace {

constexpr int _link_hops_limit = 40;

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Qt's INI text of the settings at path with values set over them, and the keys it holds. Qt makes it in a
// scratch file beside the target, and may cut it off there without a word: the caller checks it.
QByteArray ini_text(const QString &path, const QString &target, const SettingsValues &values, QStringList *keys)
{
    QTemporaryFile scratch(target + QStringLiteral(".XXXXXX"));
    if (!scratch.open())
        return {};
    scratch.close();
    {
        // The other keys come from the program's own reading of the file, whose values Qt shares, not copies:
        // a damaged file can hold a very long one.
        const QSettings current(path, QSettings::IniFormat);
        QSettings ini(scratch.fileName(), QSettings::IniFormat);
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
        if (ini.status() == QSettings::AccessError)
            return {};
        *keys = ini.allKeys();
    }
    return contents(scratch.fileName());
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

// A new file beside target holding text, on the disk and not only in its cache, with target's permissions
// where it exists (else those a new settings file gets); its name, or empty when it could not be made whole.
QString write_new_file(const QString &target, const QByteArray &text)
{
    const QByteArray target_name = QFile::encodeName(target);
    struct stat old = {};
    const bool had_old = ::stat(target_name.constData(), &old) == 0;
    QByteArray name;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        name = target_name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return {};
    }
    if (fd < 0)
        return {};
    bool whole = write_all(fd, text);
    if (whole && had_old)
        whole = ::fchmod(fd, old.st_mode & 07777) == 0 && stamp_later_than(fd, old);
    whole = whole && ::fsync(fd) == 0;
    whole = ::close(fd) == 0 && whole;
    if (!whole) {
        ::unlink(name.constData());
        return {};
    }
    return QFile::decodeName(name);
}

// So that the new name survives a power cut as well as the new contents.
void sync_folder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The file that a settings path names: the final target when the path is a symbolic link, so that the link
// stays a link, else the path itself; always absolute.
QString settings_target(const QString &path)
{
    QFileInfo info(path);
    for (int hops = 0; info.isSymLink() && hops < _link_hops_limit; ++hops)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

} // namespace

bool replace_settings_file(const QString &path, const SettingsValues &values,
                           const std::function<void()> &before_writing)
{
    const QString target = settings_target(path);
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    QStringList keys;
    const QByteArray text = ini_text(path, target, values, &keys);
    if (text.isEmpty())
        return false;
    if (before_writing)
        before_writing();
    const QString written = write_new_file(target, text);
    if (written.isEmpty())
        return false;
    if (contents(written) != text || !holds_every_key(written, text, keys) ||
        ::rename(QFile::encodeName(written).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(written);
        return false;
    }
    sync_folder(folder);
    return true;
}

} // namespace hourwell
