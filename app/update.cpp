// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#include "app/update.h"

#include "app/Hourwell.h"
#include "app/MainWindow.h"
#include "app/platform.h"

#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QTimeZone>
#include <QTimer>
#include <charconv>
#include <climits>
#include <clocale>
#include <cwchar>
#include <limits>
#include <string>

namespace hourwell {

namespace {

// Offsets never exceed a day, so every instant at which a day can begin lies within this of its 00:00 at UTC.
constexpr qint64 _day_search_margin = 2 * 86400;

QDateTime utc_instant(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// The zone whose clock now is read on. Local time is the system zone, which follows TZ as the C library does.
QTimeZone zone_of(const QDateTime &now)
{
    switch (now.timeSpec()) {
    case Qt::TimeZone:
        return now.timeZone();
    case Qt::UTC:
        return QTimeZone::utc();
    case Qt::OffsetFromUTC:
        return QTimeZone(now.offsetFromUtc());
    case Qt::LocalTime:
        break;
    }
    return system_time_zone();
}

// The instant (seconds since the epoch) at which day begins in zone: the earliest second whose local date is
// day or later. Worked out from the zone's offsets at UTC instants, which are never ambiguous: the day begins
// either where some offset in effect near it puts 00:00, or at a change of offset that carries the clock
// past 00:00. Qt 6.4's local startOfDay takes the later of two midnights, rounds a gap's end to a minute and
// depends on earlier calls, so it is not asked.
qint64 first_instant_of(QDate day, const QTimeZone &zone)
{
    const qint64 midnight = QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    qint64 first = std::numeric_limits<qint64>::max();
    const auto consider = [&](qint64 t) {
        if (t < first && t + zone.offsetFromUtc(utc_instant(t)) >= midnight)
            first = t;
    };
    const QDateTime from = utc_instant(midnight - _day_search_margin);
    consider(midnight - zone.offsetFromUtc(from));
    for (const QTimeZone::OffsetData &change : zone.transitions(from, utc_instant(midnight + _day_search_margin))) {
        consider(change.atUtc.toSecsSinceEpoch());
        consider(midnight - change.offsetFromUtc);
    }
    return first;
}

// Where no zone can be had: Qt's start of day on now's clock, stepped back to the first of two midnights.
QDateTime first_moment_by_qt(QDate day, const QDateTime &now)
{
    const QDateTime start = now.timeSpec() == Qt::TimeZone ? day.startOfDay(now.timeZone()) : day.startOfDay();
    const QDateTime before = start.addSecs(-1);
    if (before.date() != day)
        return start;
    return before.addSecs(-QTime(0, 0).secsTo(before.time()));
}

} // namespace

qint64 age_in_seconds(const QDateTime &now, QDate birth)
{
    const QTimeZone zone = zone_of(now);
    if (!zone.isValid()) {
        const qint64 dst = now.isDaylightTime() ? 3600 : 0;
        return first_moment_by_qt(birth, now).secsTo(now) - (now.offsetFromUtc() - dst);
    }
    const qint64 instant = now.toSecsSinceEpoch();
    const QDateTime utc = utc_instant(instant);
    const qint64 dst = zone.isDaylightTime(utc) ? 3600 : 0;
    return instant - first_instant_of(birth, zone) - (zone.offsetFromUtc(utc) - dst);
}

QString from_process_encoding(const char *text)
{
    // The C library writes its texts in the locale's own encoding, which need not be UTF-8.
    std::mbstate_t state{};
    const char *source = text;
    const size_t length = std::mbsrtowcs(nullptr, &source, 0, &state);
    if (length == size_t(-1))
        return QString::fromLatin1(text);
    std::wstring wide(length, L'\0');
    source = text;
    state = std::mbstate_t{};
    std::mbsrtowcs(wide.data(), &source, length, &state);
    return QString::fromStdWString(wide);
}

NumberConvention process_number_convention()
{
    const std::lconv *lc = std::localeconv();
    NumberConvention c;
    c.decimal_point = from_process_encoding(lc->decimal_point);
    c.thousands_sep = from_process_encoding(lc->thousands_sep);
    c.grouping = lc->grouping ? lc->grouping : "";
    return c;
}

namespace {

// Digits grouped from the right by the C library's grouping string: the last size repeats, CHAR_MAX stops.
QString grouped(const QString &digits, const NumberConvention &c)
{
    if (c.grouping.empty() || c.thousands_sep.isEmpty())
        return digits;
    QStringList groups;
    qsizetype end = digits.size();
    size_t g = 0;
    int size = 0;
    while (end > 0) {
        if (g < c.grouping.size()) {
            const char next = c.grouping[g++];
            if (next == CHAR_MAX || next < 0)
                break;
            if (next > 0)
                size = next;
        }
        if (size <= 0 || end <= size)
            break;
        groups.prepend(digits.mid(end - size, size));
        end -= size;
    }
    groups.prepend(digits.left(end));
    return groups.join(c.thousands_sep);
}

} // namespace

QString format_number(double value, int decimals, const NumberConvention &convention)
{
    // printf's conversion as in the C locale: its rounding, "." as the point, whatever the process locale.
    // The largest double needs 309 digits before the point.
    char buffer[400];
    const char *end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    const QString plain = QString::fromLatin1(buffer, end - buffer);
    const bool negative = plain.startsWith('-');
    const QString unsigned_text = negative ? plain.mid(1) : plain;
    const qsizetype point = unsigned_text.indexOf('.');
    const QString whole = point < 0 ? unsigned_text : unsigned_text.left(point);
    QString text = (negative ? QStringLiteral("-") : QString()) + grouped(whole, convention);
    if (point >= 0)
        text += convention.decimal_point + unsigned_text.mid(point + 1);
    return text;
}

QString dday_text(const QDateTime &when)
{
    return QLocale::c().toString(when, _date_display_format + QStringLiteral("  hh:mm:ss AP"));
}

void MainWindow::update_ui()
{
    try {
        sex = radioButtonMale->isChecked() ? male : female;
        const QDateTime now = current_date_time();
        // Qt's text form of a local time, without the zone's name that Qt 6.4 would add from ICU's own zone data,
        // which can lag the system's.
        _DBG(QStringLiteral("update_ui: now=") + QLocale::c().toString(now, QStringLiteral("ddd MMM d HH:mm:ss yyyy")));
        const int oldest_age_allowed = int(life_expect->max_age);
        const QDate firstYear = now.addYears(1 - oldest_age_allowed).date();
        // The editor repaints on every range change, even to the same range; the range moves once a day.
        if (dateEditBirthdate->minimumDate() != firstYear)
            dateEditBirthdate->setMinimumDate(firstYear);
        if (dateEditBirthdate->maximumDate() != now.date())
            dateEditBirthdate->setMaximumDate(now.date());

        const NumberConvention convention = process_number_convention();
        const qint64 _age_now_in_seconds = age_in_seconds(now, dateEditBirthdate->date());
        lblAgeSecondsValue->setText(format_number(double(_age_now_in_seconds), 0, convention));
        const double age_now_in_years = double(_age_now_in_seconds) / _seconds_per_tropical_year;
        lblAgeYearsValue->setText(format_number(age_now_in_years, 1, convention));

        const auto [p_of_death_this_year, years_left] = life_expect->get_probabilities(age_now_in_years, sex);
        _DBG(QStringLiteral("update_ui: p_of_death_this_year=%1, years_left=%2")
                 .arg(QString::number(p_of_death_this_year, 'g', QLocale::FloatingPointShortest),
                      QString::number(years_left, 'g', QLocale::FloatingPointShortest)));
        lblDeathProbabilityValue->setText(format_number(p_of_death_this_year * 100, 2, convention) +
                                          QStringLiteral("% within one year"));
        lblYearsLeftValue->setText(format_number(years_left, 1, convention));
        const double seconds_left = years_left * _seconds_per_tropical_year;
        lblSecondsLeftValue->setText(format_number(seconds_left, 0, convention));

        const QDateTime d_date_and_time = now.addSecs(qint64(seconds_left));
        _DBG(QStringLiteral("update_ui: d_date_and_time=") + d_date_and_time.toString(Qt::ISODate));
        lblDDayValue->setText(dday_text(d_date_and_time));
    } catch (const std::exception &ex) {
        if (update_ui_timer)
            update_ui_timer->stop();
        if (settings_timer)
            settings_timer->stop();
        if (settings_retry_timer)
            settings_retry_timer->stop();
        show_error(QStringLiteral("Exception at end of ") + _app_name + QStringLiteral(".update_ui():<br>") +
                       QString::fromUtf8(ex.what()),
                   true);
    }
}

void MainWindow::settings_changed()
{
    update_ui();
    write_settings(_settings_timer_milliseconds);
}

} // namespace hourwell
