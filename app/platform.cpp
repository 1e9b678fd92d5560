// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#include "app/platform.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <QTimeZone>
#include <QtGlobal>
#include <cstdlib>
#include <memory>
#include <utility>

namespace hourwell {

namespace {
std::function<QDateTime()> clock_function;
} // namespace

QTimeZone system_time_zone()
{
    const QByteArray tz = qgetenv("TZ");
    if (qEnvironmentVariableIsSet("TZ") && (tz.isEmpty() || tz == ":"))
        return QTimeZone::utc();
    return QTimeZone::systemTimeZone();
}

QDateTime current_date_time()
{
    const QDateTime instant = clock_function ? clock_function() : QDateTime::currentDateTimeUtc();
    const QTimeZone zone = system_time_zone();
    return zone.isValid() ? instant.toTimeZone(zone) : instant.toLocalTime();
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
    // Qt 6.4 has no colour-scheme hint. The application palette does not help either: it is taken from the
    // platform theme once and stays as it was when the system switches between light and dark. A new
    // Fusion style's standard palette is made afresh from the platform theme's current appearance, so it
    // follows each switch: dark when its window background is darker than the text on it.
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

} // namespace hourwell
