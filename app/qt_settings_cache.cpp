// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The workaround for Qt 6.4's QConfFile cache; see qt_settings_cache.h.
#include "app/qt_settings_cache.h"

#include "app/file_ops.h"

#include <QFile>
#include <QSettings>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

namespace hourwell {

namespace {

// Qt keeps up to 10 unused QConfFile objects in its cache; 16 is more.
constexpr size_t _kept_open_limit = 16;

// Makes fd refer to /dev/null, so that /proc/self/fd/fd names no file or folder any more.
bool point_at_dev_null(int fd)
{
    const Descriptor null(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    return null.valid() && ::dup3(null.get(), fd, O_CLOEXEC) >= 0;
}

// Keeps fd open on /dev/null until 16 later ones are, by when Qt has dropped the QConfFile of its path.
void keep_open(int fd)
{
    static std::deque<int> kept;
    kept.push_back(fd);
    if (kept.size() > _kept_open_limit) {
        ::close(kept.front());
        kept.pop_front();
    }
}

} // namespace

QtSettingsPath::QtSettingsPath(int target, const QByteArray &name) : fd(::fcntl(target, F_DUPFD_CLOEXEC, 0))
{
    if (fd < 0)
        return;
    qt_path = QStringLiteral("/proc/self/fd/") + QString::number(fd);
    if (!name.isEmpty())
        qt_path += '/' + QFile::decodeName(name);
}

QtSettingsPath::~QtSettingsPath()
{
    if (fd < 0)
        return;
    // The QSettings finds the file gone, since its size and mtime no longer match, and drops what Qt read of it.
    if (point_at_dev_null(fd))
        const QSettings gone(qt_path, QSettings::IniFormat);
    ::close(fd);
}

void QtSettingsPath::keep_unsaved_values_unreachable()
{
    if (fd < 0)
        return;
    // Where /dev/null cannot be put over it, closing it is the only thing left to do.
    if (point_at_dev_null(fd))
        keep_open(fd);
    else
        ::close(fd);
    fd = -1;
}

} // namespace hourwell
