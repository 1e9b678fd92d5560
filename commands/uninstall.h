// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace hourwell {

// Removes path and, for a folder, everything beneath it. Symbolic links are removed, never followed.
// Goes on past entries it cannot remove; true only when nothing of path remains.
bool remove_recursively(const QString &path);

// Runs the tool without a shell; true only for a normal end with status 0.
bool run_tool(const QString &program, const QStringList &arguments);

// A question of the uninstall command as rich text: the sentence in 14-point type.
QString uninstall_question(const QString &sentence);

} // namespace hourwell
