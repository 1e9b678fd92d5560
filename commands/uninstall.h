// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// The uninstall command: removing the application bundle and sending the settings file and the log to the
// Trash.

#include <QString>
#include <QStringList>
#include <functional>

namespace hourwell {

// Removes path and, for a folder, everything beneath it. Symbolic links are removed, never followed.
// Goes on past entries it cannot remove; true only when nothing of path remains.
bool remove_recursively(const QString &path);

// For tests: called with the path of each folder the removal is about to enter, after its parent folder was read,
// so that a test can change the tree at that moment. The program sets none.
using RemovalHook = std::function<void(const QString &folder)>;
void set_removal_hook(RemovalHook hook);

// The given paths that exist (dangling symlinks included), in order and made absolute: the Trash tool fails on a
// missing path and takes a relative one that begins with "-" for an option.
QStringList existing_absolute_paths(const QStringList &paths);

// Runs the tool without a shell; true only for a normal end with status 0.
bool run_tool(const QString &program, const QStringList &arguments);

// A question of the uninstall command as rich text: the sentence in 14-point type.
QString uninstall_question(const QString &sentence);

} // namespace hourwell
