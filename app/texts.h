// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// The help and about texts, and the help file that MAKEHELP writes.

#include <QString>

namespace hourwell {

QString compose_help_text(const QString &app_name, const QString &log_path);
QString compose_about_text(const QString &app_name, const QString &email, const QString &release, const QString &date,
                           const QString &author, const QString &url);
// The help document as MAKEHELP writes it: the home-folder prefix hidden behind a placeholder.
QString help_file_text(const QString &help_text, const QString &home_prefix);
// The build-time home-folder prefix that MAKEHELP hides.
QString help_home_prefix();

} // namespace hourwell
