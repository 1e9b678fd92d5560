// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// The few things the program asks of the platform that Qt 6.4 or this system does not give directly.

#include <QDateTime>
#include <QString>
#include <functional>

namespace hourwell {

enum class ColorScheme { Unknown, Light, Dark };

// The system's colour scheme: Qt's style hints where Qt has them, else judged from the system palette.
ColorScheme system_color_scheme();

// The local date and time now, from the system clock unless a clock was set in its place.
QDateTime current_date_time();
// Tests fix the clock with a function of their own; an empty function gives the system clock back.
void set_clock(std::function<QDateTime()> clock);

// The user's first preferred language as a locale identifier ("de-DE"), or empty when none is known.
QString preferred_language();

} // namespace hourwell
