// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The once-a-second update of the main window and the arithmetic behind it.

#include "app/update.h"

#include "app/Hourwell.h"
#include "app/MainWindow.h"
#include "app/platform.h"

#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace hourwell {

namespace {

// POSIX UTC offsets are at most 24:59:59, so a day's first instant lies within this of its 00:00 UTC.
constexpr qint64 _day_search_margin = 25 * 3600;
// The search for a day's first instant samples the UTC offset this often, so it misses only a change that is undone
// within the hour. Real zones change their offset days apart.
constexpr qint64 _clock_sample_step = 3600;

// Binary search for the first second in (same, changed] whose UTC offset differs from `ahead`. The offset is
// `ahead` at same and differs at changed.
qint64 change_between(qint64 same, qint64 changed, qint64 ahead, const std::function<qint64(qint64)> &ahead_at)
{
    while (changed - same > 1) {
        const qint64 middle = same + (changed - same) / 2;
        (ahead_at(middle) == ahead ? same : changed) = middle;
    }
    return changed;
}

} // namespace

// Walks forward from the earliest instant the day could begin, one interval of constant UTC offset at a time. The
// day begins where the local clock first reads its 00:00 or later: inside an interval, or at an offset change that
// jumps past it. The C library gives no list of a zone's transitions, so each is found by sampling and bisecting.
qint64 first_instant_of(QDate day, const std::function<qint64(qint64)> &clock_ahead_of_utc)
{
    const qint64 midnight = utc_seconds_of(day, QTime(0, 0));
    const qint64 last = midnight + _day_search_margin;
    qint64 t = midnight - _day_search_margin;
    qint64 ahead = clock_ahead_of_utc(t);
    while (t < last) {
        const qint64 reaches_midnight = midnight - ahead;
        if (reaches_midnight <= t)
            return t;
        const qint64 next = std::min({t + _clock_sample_step, reaches_midnight, last});
        const qint64 ahead_next = clock_ahead_of_utc(next);
        if (ahead_next == ahead) {
            t = next;
            continue;
        }
        t = change_between(t, next, ahead, clock_ahead_of_utc);
        ahead = t == next ? ahead_next : clock_ahead_of_utc(t);
    }
    return last;
}

qint64 age_in_seconds(qint64 now, QDate birth)
{
    const LocalTime local = local_time_at(now);
    const qint64 dst = local.dst ? 3600 : 0;
    return now - first_instant_of(birth, clock_ahead_of_utc) - (local.offset - dst);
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

// Inserts the thousands separator as localeconv()'s grouping string says: group sizes from the right, the last
// one repeating, CHAR_MAX ending the grouping.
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
    // std::to_chars rounds as printf does but always writes '.', whatever the process locale.
    // The largest double has 309 digits before the point.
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

QString dday_text(QDate date, QTime time)
{
    return QLocale::c().toString(date, _date_display_format) + QStringLiteral("  ") +
           QLocale::c().toString(time, QStringLiteral("hh:mm:ss AP"));
}

namespace {

// A wall-clock time formatted by Qt. It goes in as UTC so that Qt neither converts it nor names a zone.
QString wall_clock_text(const LocalTime &local, const QString &format)
{
    return QLocale::c().toString(QDateTime(local.date, local.time, Qt::UTC), format);
}

// An offset east of UTC as ISO 8601 writes it after a time: +05:00, -03:30.
QString offset_text(long offset)
{
    const long minutes = std::labs(offset) / 60;
    return QString::asprintf("%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

} // namespace

void MainWindow::update_ui()
{
    try {
        sex = radioButtonMale->isChecked() ? male : female;
        follow_system_zone();
        const qint64 instant = current_instant();
        const LocalTime now = local_time_at(instant);
        _DBG(QStringLiteral("update_ui: now=") + wall_clock_text(now, QStringLiteral("ddd MMM d HH:mm:ss yyyy")));
        const int oldest_age_allowed = int(life_expect->max_age);
        const QDate firstYear = now.date.addYears(1 - oldest_age_allowed);
        // QDateEdit repaints on every range change, even to the same range, and the range moves only once a day.
        if (dateEditBirthdate->minimumDate() != firstYear)
            dateEditBirthdate->setMinimumDate(firstYear);
        if (dateEditBirthdate->maximumDate() != now.date)
            dateEditBirthdate->setMaximumDate(now.date);

        const NumberConvention convention = process_number_convention();
        const qint64 _age_now_in_seconds = age_in_seconds(instant, dateEditBirthdate->date());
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

        const LocalTime d_date_and_time = local_time_at(instant + qint64(seconds_left));
        _DBG(QStringLiteral("update_ui: d_date_and_time=") +
             wall_clock_text(d_date_and_time, QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
             offset_text(d_date_and_time.offset));
        lblDDayValue->setText(dday_text(d_date_and_time.date, d_date_and_time.time));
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
