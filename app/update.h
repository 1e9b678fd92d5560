// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <functional>
#include <string>

namespace hourwell {

// The instant (seconds since the epoch) at which day begins on a clock that is clock_ahead_of_utc(t) seconds
// ahead of UTC at each instant t: the earliest second whose local date is day or later.
qint64 first_instant_of(QDate day, const std::function<qint64(qint64)> &clock_ahead_of_utc);

// Seconds from the first instant of the birth date to now (seconds since the epoch), less the UTC offset, plus an
// hour in DST, on the C library's local time.
qint64 age_in_seconds(qint64 now, QDate birth);

// A text from the C library (localeconv, strftime and the like), read in the process locale's encoding.
QString from_process_encoding(const char *text);

// The numeric conventions of a C locale: what printf-style grouping needs.
struct NumberConvention
{
    QString decimal_point = QStringLiteral(".");
    QString thousands_sep;
    std::string grouping; // as localeconv() gives it
};
NumberConvention process_number_convention();

// value printed with the given decimals as printf does, then grouped and pointed by the convention.
QString format_number(double value, int decimals, const NumberConvention &convention);

// The expected date of death as shown, from its wall clock: "yyyy-MM-dd  hh:mm:ss AP", always in English.
QString dday_text(QDate date, QTime time);

} // namespace hourwell
