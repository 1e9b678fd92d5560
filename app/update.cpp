// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#include "app/update.h"

#include "app/Hourwell.h"
#include "app/MainWindow.h"

#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QTimeZone>
#include <QTimer>
#include <climits>
#include <clocale>
#include <cstdio>

namespace hourwell {

qint64 age_in_seconds(const QDateTime &now, QDate birth)
{
    const QDateTime start =
        now.timeSpec() == Qt::TimeZone ? QDateTime(birth, QTime(0, 0), now.timeZone()) : QDateTime(birth, QTime(0, 0));
    const qint64 elapsed = start.secsTo(now);
    const qint64 dst = now.isDaylightTime() ? 3600 : 0;
    return elapsed - (now.offsetFromUtc() - dst);
}

NumberConvention process_number_convention()
{
    const std::lconv *lc = std::localeconv();
    NumberConvention c;
    c.decimal_point = QString::fromLocal8Bit(lc->decimal_point);
    c.thousands_sep = QString::fromLocal8Bit(lc->thousands_sep);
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
    // The C library's conversion, for its rounding of ties; it writes the C locale's own decimal point.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    const QString plain = QString::fromLatin1(buffer).replace(QString::fromLocal8Bit(std::localeconv()->decimal_point),
                                                              QStringLiteral("."));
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
        const QDateTime now = QDateTime::currentDateTime();
        _DBG(QStringLiteral("update_ui: now=") + now.toString());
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
