// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <string>

namespace hourwell {

// Seconds from the first moment of the birth date to now, less the UTC offset, plus an hour in DST.
qint64 age_in_seconds(const QDateTime &now, QDate birth);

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

// The expected date of death as shown: "yyyy-MM-dd  hh:mm:ss AP", always in English.
QString dday_text(const QDateTime &when);

} // namespace hourwell
