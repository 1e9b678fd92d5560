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

// Local time from the C library (localtime_r) in the zone loaded by the last follow_system_zone(). Not Qt's system
// zone: Qt 6.4 prefers /etc/timezone even where /etc/localtime is a copy of another zone, knows no TZ that is a file
// path or a POSIX rule, and caches the zone it found first.
struct LocalTime
{
    QDate date;      // the wall clock
    QTime time;      // a leap second (23:59:60) reads as the second before it
    long offset = 0; // seconds east of UTC
    bool dst = false;
};
LocalTime local_time_at(qint64 instant);
// The local wall clock's offset from UTC at an instant, in seconds: tm_gmtoff less the leap seconds that a
// "right/" zone counts.
qint64 clock_ahead_of_utc(qint64 instant);
// Seconds since the epoch of a date and time in UTC.
qint64 utc_seconds_of(QDate date, QTime time);
// Makes the C library reload the time zone (tzset), so that a new TZ or, with TZ unset, a replaced /etc/localtime
// takes effect.
void follow_system_zone();

// Now, in seconds since the epoch, from the clock set_clock() installed, else the system clock.
qint64 current_instant();
// For tests: a function that returns now in place of the system clock. A UTC (or fixed-offset) QDateTime names its
// instant; a Qt::LocalTime one is read as wall-clock time in the C library's zone at that moment. An empty function
// restores the system clock.
void set_clock(std::function<QDateTime()> clock);

// The user's first preferred language as a locale identifier ("de-DE"), or empty when none is known.
QString preferred_language();

// Sets glibc's mmap threshold once for the whole process, so that freed blocks of 128 KiB and more go back to the
// system. glibc raises the threshold each time it frees such a block, after which a long settings value, read and
// written again at every settings write, stays on the fragmented heap and each write's peak memory grows.
void keep_large_allocations_mapped();

} // namespace hourwell
