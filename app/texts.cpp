// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// STUB: to be written.
#include "app/texts.h"

namespace hourwell {
QString compose_help_text(const QString &app_name, const QString &) { return app_name + " Help"; }
QString compose_about_text(const QString &app_name, const QString &, const QString &, const QString &,
                           const QString &, const QString &)
{
    return app_name;
}
QString help_file_text(const QString &help_text, const QString &) { return help_text; }
} // namespace hourwell
