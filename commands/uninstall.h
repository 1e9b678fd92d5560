// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace hourwell {

// Removes path and, for a folder, everything beneath it. Symbolic links are removed, never followed.
// Goes on past entries it cannot remove; true only when nothing of path remains.
bool remove_recursively(const QString &path);

// For tests: called with the path of each folder the removal is about to enter, after the folder holding it
// was read, so that a test can change the tree at that moment. The program sets none.
using RemovalHook = std::function<void(const QString &folder)>;
void set_removal_hook(RemovalHook hook);

// The paths among those given that name an entry (a dangling link too), in their order, each made absolute:
// the Trash tool fails on a path that names nothing and takes a relative one that begins with "-" for an option.
QStringList existing_absolute_paths(const QStringList &paths);

// Runs the tool without a shell; true only for a normal end with status 0.
bool run_tool(const QString &program, const QStringList &arguments);

// A question of the uninstall command as rich text: the sentence in 14-point type.
QString uninstall_question(const QString &sentence);

} // namespace hourwell
