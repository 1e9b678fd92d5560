// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// The one way the program writes its settings file. Qt 6.4's own write can leave the file empty or cut off
// on a full disk and still report success, so Qt writes a new file beside the old one, which is checked against
// what Qt meant to write, line by line and value by value, and only then put in its place: at every moment the file
// on disk is either the old one whole or the new one whole. Otherwise it keeps the manners of Qt's write: it takes
// Qt's lock, merges the keys as Qt does, writes the file the kernel opens through the path, leaves alone what is
// not a regular file or what the user may not write, needs nothing outside the file's own folder and leaves nothing
// behind.

#include <QList>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>

namespace hourwell {

using SettingsValues = QList<std::pair<QString, QVariant>>;

enum class SettingsWrite {
    Written,
    LockBusy,   // another process held the lock all the time allowed: worth trying again
    NotWritten, // the old file is untouched; trying again would change nothing
};

// Writes the settings file at path in Qt's INI format: the keys it holds now, with values set over them. The
// new file is the target's name with ".new" added (".new1" or ".new2" where another program's folder stands there)
// until it takes the target's place; what a crash left under those names goes at the next write. Tests may pass
// before_writing, which runs just before Qt writes the new file.
SettingsWrite replace_settings_file(const QString &path, const SettingsValues &values,
                                    const std::function<void()> &before_writing = {});

// The write's own check, for tests: whether file is all of the text Qt meant for the store meant, a QSettings that
// has just written it after set was set over it, the file at old (none when empty) being the one it replaces.
bool settings_text_is_whole(const QString &file, const QSettings &meant, const SettingsValues &set,
                            const QString &old = {});

} // namespace hourwell
