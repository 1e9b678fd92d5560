// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace hourwell {

// The save dialog's answer with ".pdf" appended unless it already ends so, in any case.
QString pdf_name_with_extension(const QString &name);

} // namespace hourwell
