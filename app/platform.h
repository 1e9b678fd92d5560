// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// The few things the program asks of the platform that Qt 6.4 or this system does not give directly.

#include <QString>

namespace hourwell {

enum class ColorScheme { Unknown, Light, Dark };

// The system's colour scheme: Qt's style hints where Qt has them, else judged from the system palette.
ColorScheme system_color_scheme();

// The user's first preferred language as a locale identifier ("de-DE"), or empty when none is known.
QString preferred_language();

} // namespace hourwell
