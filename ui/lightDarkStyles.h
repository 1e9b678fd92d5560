// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// The application's light and dark style sheets.

#include <QString>

namespace hourwell {

// Application-wide style sheets; exactly one is set on the application at a time.
extern const QString LIGHT_STYLESHEET;
extern const QString DARK_STYLESHEET;

} // namespace hourwell
