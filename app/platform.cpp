// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The platform seams: the C library's local time, the test clock, the colour scheme on Qt 6.4 and the
// preferred language.

#include "app/platform.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <utility>

namespace hourwell {

namespace {
std::function<QDateTime()> clock_function;
constexpr qint64 _julian_day_of_the_epoch = 2440588; // 1970-01-01
constexpr qint64 _seconds_per_day = 86400;
} // namespace

LocalTime local_time_at(qint64 instant)
{
    const std::time_t t = std::time_t(instant);
    std::tm local{};
    if (!localtime_r(&t, &local)) {
        // localtime_r fails only for years beyond struct tm's range, which no real clock reaches; use UTC there.
        const QDateTime utc = QDateTime::fromSecsSinceEpoch(instant, Qt::UTC);
        return {utc.date(), utc.time()};
    }
    return {QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
            QTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59)), local.tm_gmtoff, local.tm_isdst > 0};
}

qint64 clock_ahead_of_utc(qint64 instant)
{
    const LocalTime local = local_time_at(instant);
    return utc_seconds_of(local.date, local.time) - instant;
}

qint64 utc_seconds_of(QDate date, QTime time)
{
    return (date.toJulianDay() - _julian_day_of_the_epoch) * _seconds_per_day + time.msecsSinceStartOfDay() / 1000;
}

void follow_system_zone()
{
    // tzset() makes glibc reread TZ and, with TZ unset, /etc/localtime if the file changed; localtime_r alone does
    // neither.
    ::tzset();
}

qint64 current_instant()
{
    const QDateTime reading = clock_function ? clock_function() : QDateTime::currentDateTimeUtc();
    if (reading.timeSpec() != Qt::LocalTime)
        return reading.toSecsSinceEpoch();
    std::tm wall{};
    wall.tm_year = reading.date().year() - 1900;
    wall.tm_mon = reading.date().month() - 1;
    wall.tm_mday = reading.date().day();
    wall.tm_hour = reading.time().hour();
    wall.tm_min = reading.time().minute();
    wall.tm_sec = reading.time().second();
    wall.tm_isdst = -1;
    return std::mktime(&wall);
}

void set_clock(std::function<QDateTime()> clock)
{
    clock_function = std::move(clock);
}

ColorScheme system_color_scheme()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Dark:
        return ColorScheme::Dark;
    case Qt::ColorScheme::Light:
        return ColorScheme::Light;
    default:
        return ColorScheme::Unknown;
    }
#else
    // Qt 6.4 has no colour-scheme hint, and the application palette is taken from the platform theme once, so it
    // misses a switch between light and dark. A new Fusion style's standardPalette() is built from the theme's
    // current colours and follows the switch: dark when the window background is darker than its text.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    if (!fusion)
        return ColorScheme::Unknown;
    const QPalette palette = fusion->standardPalette();
    const int window = palette.color(QPalette::Active, QPalette::Window).lightness();
    const int text = palette.color(QPalette::Active, QPalette::WindowText).lightness();
    if (window == text)
        return ColorScheme::Unknown;
    return window < text ? ColorScheme::Dark : ColorScheme::Light;
#endif
}

QString preferred_language()
{
    // GNU's list of preferred languages first, then the message locale; both name a language as ll_CC.
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        QString value = QString::fromLocal8Bit(std::getenv(name));
        value = value.section(':', 0, 0).section('.', 0, 0).section('@', 0, 0);
        if (!value.isEmpty() && value != QStringLiteral("C") && value != QStringLiteral("POSIX"))
            return value.replace('_', '-');
    }
    return {};
}

void keep_large_allocations_mapped()
{
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

} // namespace hourwell
