// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// The arithmetic of the once-a-second update: the age in seconds, the locale's number format and the date
// of death as shown. MainWindow::update_ui() in update.cpp puts them in the window.

#include <QDate>
#include <QString>
#include <QTime>
#include <functional>
#include <string>

namespace hourwell {

// The first instant (seconds since the epoch) whose local date is day or later, on a wall clock whose UTC offset
// at instant t is clock_ahead_of_utc(t).
qint64 first_instant_of(QDate day, const std::function<qint64(qint64)> &clock_ahead_of_utc);

// Seconds from the first instant of the birth date to now (seconds since the epoch), less now's UTC offset, plus
// an hour in DST, on the C library's local time.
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

// value printed with the given decimals as printf("%.*f") does in the C locale, then given the convention's
// thousands separator and decimal point.
QString format_number(double value, int decimals, const NumberConvention &convention);

// The expected date of death as shown, from its wall clock: "yyyy-MM-dd  hh:mm:ss AP", always in English.
QString dday_text(QDate date, QTime time);

} // namespace hourwell
