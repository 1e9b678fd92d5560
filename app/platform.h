// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// The few things the program asks of the platform that Qt 6.4 or this system does not give directly.

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <functional>

namespace hourwell {

enum class ColorScheme { Unknown, Light, Dark };

// The system's colour scheme: Qt's style hints where Qt has them, else judged from the system palette.
ColorScheme system_color_scheme();

// The zone the C library reads local time in: Qt's system zone, except where TZ is empty or a lone colon, which
// the C library takes as UTC and Qt as /etc/localtime. Invalid where Qt finds no zone (TZ naming none, say).
QTimeZone system_time_zone();

// Now: the clock's instant in the system zone, or in Qt's local time where there is none. Not in local time
// otherwise: Qt 6.4 works a local time's instant out again from its wall time, which in an hour the clocks
// repeat with one daylight flag may give the other pass; a time in a zone keeps the offset it was made with.
QDateTime current_date_time();
// Tests set a clock of their own: a function giving the instant now (a UTC time, or a local time that names one
// instant); an empty function gives the system clock back.
void set_clock(std::function<QDateTime()> clock);

// The user's first preferred language as a locale identifier ("de-DE"), or empty when none is known.
QString preferred_language();

} // namespace hourwell
