// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// The one way the program writes its settings file. Qt 6.4's own write can leave the file cut short on a full disk
// and still report success, so Qt writes a new file beside the old one, which is checked (settings_check.h) and only
// then renamed over the old one: at every moment the file on disk is the old one whole or the new one whole.
// Otherwise it behaves as Qt's write does: it takes Qt's lock, merges the new values into the keys of the old file,
// writes the regular file that open(2) reaches through the path, and leaves alone a path that is no regular file or
// that the user may not write.
//
// Files beside the settings file Hourwell.conf, all in the folder of the file itself (where the settings path is a
// symlink, the folder of its target):
// - Hourwell.conf.lock: the lock every write takes, as Qt's own writes do, beside the path the program names.
// - Hourwell.conf.new: the new file. It starts as a hard link to the old file (a copy where the disk has no hard
//   links, as FAT, or the file has as many as it may), which Qt reads and replaces with the merged text.
//   Hourwell.conf.new1 or .new2 take its place where another program's folder or pipe stands at .new or at its lock.
// - Hourwell.conf.new.lock: Qt's lock beside the new file.
// - Hourwell.conf.new.XXXXXX: Qt's save file, on a disk without O_TMPFILE, such as FAT.
// Nothing goes to the temporary folder. A write cut short by a crash leaves at most these names. The next write
// removes a regular file or symlink at its own names (.new, .new1, .new2 and their locks); Qt's save files stay,
// since a file of the user's may have such a name.
//
// A write waits up to 1.5 s for the lock. MainWindow tries a write that found it busy again every 1.2 s until it
// lands; quitting makes one more try.

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>

namespace hourwell {

using SettingsValues = QList<std::pair<QString, QVariant>>;

enum class SettingsWrite {
    Written,
    LockBusy,   // another process held the lock all the time allowed: worth trying again
    NotWritten, // the file stays as it was, or as another program left it; no retry is due
};

// Writes the settings file at path in Qt's INI format: the keys it holds now, with values set over them. Where the
// file's inode, size or mtime changes during the write, another program has written it, and Qt may have read it
// half written: the write fails and the file stays as that program left it.
// Tests may pass before_writing, which runs just before Qt writes the new file.
SettingsWrite replace_settings_file(const QString &path, const SettingsValues &values,
                                    const std::function<void()> &before_writing = {});

} // namespace hourwell
