// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// A workaround for Qt 6.4's cache of settings files. All QSettings on one file path share one cached QConfFile; a
// new QSettings re-reads the file only when its size or mtime has changed, and up to 10 unused QConfFile objects
// stay in the cache after their last QSettings goes. Two faults follow for the settings write:
// - a long value that Qt read stays in memory until the cache drops the QConfFile that holds it;
// - a QConfFile whose sync failed keeps the values it could not write, and the next QSettings on that path writes
//   them, into whatever file the path names by then.
//
// So the settings write hands Qt a path of its own, /proc/self/fd/N[/name], where N is a duplicate of a descriptor
// of the folder or file. Nothing else names that path, and it is short whatever the settings path, so the names
// Qt makes from it for its lock and save file fit in PATH_MAX. Afterwards dup3() puts /dev/null over N and one more
// QSettings on the path finds no file, which has Qt drop what it read. After a failed write N stays open on /dev/null,
// for the last 16 such paths, so that no later write can be handed the same path while Qt still holds its unsaved
// values.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace hourwell {

class QtSettingsPath
{
public:
    // A path to the file or folder that fd refers to, and, for a folder, to the entry name within it.
    explicit QtSettingsPath(int fd, const QByteArray &name = {});
    // Has Qt drop the QConfFile it cached for the path, unless keep_unsaved_values_unreachable() was called.
    ~QtSettingsPath();
    Q_DISABLE_COPY_MOVE(QtSettingsPath)

    bool valid() const { return fd >= 0; }
    const QString &path() const { return qt_path; }
    // After a failed sync: Qt keeps its unsaved values for the path, so the path must never name a file again.
    void keep_unsaved_values_unreachable();

private:
    int fd = -1;
    QString qt_path;
};

} // namespace hourwell
