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

// Local time as the C library reads it at an instant, in the zone it took up at the last follow_system_zone(). Not
// Qt's system zone, which reads /etc/timezone where /etc/localtime is a copy of another zone's file, has no zone for
// a TZ that names a file by its path or gives a POSIX rule, and keeps the zone it found at the first call.
struct LocalTime
{
    QDate date;      // the wall clock
    QTime time;      // a leap second (23:59:60) reads as the second before it
    long offset = 0; // seconds east of UTC
    bool dst = false;
};
LocalTime local_time_at(qint64 instant);
// How far the C library's wall clock is ahead of UTC at an instant, in seconds: the offset, less any leap seconds
// a zone of the "right/" kind counts.
qint64 clock_ahead_of_utc(qint64 instant);
// The instant (seconds since the epoch) at which UTC's clock reads date and time.
qint64 utc_seconds_of(QDate date, QTime time);
// Has the C library take the zone up afresh: a new TZ, or with TZ unset, a new /etc/localtime.
void follow_system_zone();

// Now, in seconds since the epoch: the clock's instant.
qint64 current_instant();
// Tests set a clock of their own: a function giving now as a UTC time (or any time naming one instant), or as a
// local time, a wall-clock time read on the C library's clock in effect when it is read. An empty function gives
// the system clock back.
void set_clock(std::function<QDateTime()> clock);

// The user's first preferred language as a locale identifier ("de-DE"), or empty when none is known.
QString preferred_language();

// Sets glibc's mmap threshold once for the whole process, so that freed blocks of 128 KiB and more go back to the
// system. glibc raises the threshold each time it frees such a block, after which a long settings value, read and
// written again at every settings write, stays on the fragmented heap and each write's peak memory grows.
void keep_large_allocations_mapped();

} // namespace hourwell
