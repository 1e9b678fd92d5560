// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The update's arithmetic: the age in seconds across zones and clock changes, the locale's number format and
// the date of death as shown.

#include "app/update.h"
#include "tests/testsupport.h"

#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTimeZone>
#include <algorithm>
#include <clocale>
#include <ctime>

using namespace hourwell;
using namespace hourwell::test;

namespace {

constexpr qint64 _day = 86400;
// No zone has changed its UTC offset twice within four days, so the search for a change steps two days at a time.
constexpr qint64 _change_search_step = 2 * _day;

std::tm c_local_time(qint64 t)
{
    const std::time_t at = std::time_t(t);
    std::tm local = {};
    localtime_r(&at, &local);
    return local;
}

long c_offset_at(qint64 t)
{
    return c_local_time(t).tm_gmtoff;
}

// The instant a row's now names: a UTC time directly, a local wall-clock time through mktime in the current zone.
qint64 c_instant_of(const QDateTime &now)
{
    if (now.timeSpec() == Qt::UTC)
        return now.toSecsSinceEpoch();
    std::tm wall = {};
    wall.tm_year = now.date().year() - 1900;
    wall.tm_mon = now.date().month() - 1;
    wall.tm_mday = now.date().day();
    wall.tm_hour = now.time().hour();
    wall.tm_min = now.time().minute();
    wall.tm_isdst = -1;
    return std::mktime(&wall);
}

// A UTC offset that changes at the given instants: leads[0] before the first change, leads[i] from changes[i-1] on.
std::function<qint64(qint64)> clock_changing_at(const QList<qint64> &changes, const QList<qint64> &leads)
{
    return [changes, leads](qint64 t) {
        qsizetype i = 0;
        while (i < changes.size() && changes[i] <= t)
            ++i;
        return leads[i];
    };
}

// An interval, from `from` to the next Stretch, over which the C library's UTC offset is constant.
struct Stretch
{
    qint64 from;
    long offset;
};

// The C library's UTC offsets in the process's zone between from and to: searched two days at a time, each change
// then found to the second by binary search.
QList<Stretch> c_library_stretches(qint64 from, qint64 to)
{
    QList<Stretch> stretches{{from, c_offset_at(from)}};
    for (qint64 t = from; t < to;) {
        const long offset = stretches.last().offset;
        if (c_offset_at(t + _change_search_step) == offset) {
            t += _change_search_step;
            continue;
        }
        qint64 same = t, changed = t + _change_search_step;
        while (changed - same > 1) {
            const qint64 middle = same + (changed - same) / 2;
            (c_offset_at(middle) == offset ? same : changed) = middle;
        }
        stretches.append({changed, c_offset_at(changed)});
        t = changed;
    }
    return stretches;
}

// The earliest second whose local date is the day or later, midnight being the day's 00:00 as UTC seconds. It lies
// in the first stretch whose local clock reaches 00:00: at the stretch's start if the clock is past 00:00 there,
// else at the second the clock reaches it.
qint64 c_library_first_instant(qint64 midnight, const QList<Stretch> &stretches)
{
    for (qsizetype i = 0; i < stretches.size(); ++i) {
        const qint64 end = i + 1 < stretches.size() ? stretches[i + 1].from : std::numeric_limits<qint64>::max();
        const qint64 reached = std::max(stretches[i].from, midnight - stretches[i].offset);
        if (reached < end)
            return reached;
    }
    return std::numeric_limits<qint64>::max();
}

QDate date_of(qint64 midnight)
{
    return QDate(1970, 1, 1).addDays(midnight >= 0 ? midnight / _day : -((-midnight + _day - 1) / _day));
}

// The zones of the system's tz database: the Zone lines of tzdata.zi, without the links, which repeat a zone.
QList<QByteArray> system_zones()
{
    QFile data(QStringLiteral("/usr/share/zoneinfo/tzdata.zi"));
    QList<QByteArray> zones;
    if (data.open(QIODevice::ReadOnly))
        for (const QByteArray &line : data.readAll().split('\n'))
            if (line.startsWith("Z "))
                zones << line.split(' ').value(1);
    return zones.isEmpty() ? QTimeZone::availableTimeZoneIds() : zones;
}

} // namespace

class UpdateArithmeticTest : public QObject
{
    Q_OBJECT

private slots:
    void age_counts_from_midnight_less_the_utc_offset_data();
    void age_counts_from_midnight_less_the_utc_offset();
    void day_begins_where_the_clock_first_reaches_it_data();
    void day_begins_where_the_clock_first_reaches_it();
    void day_begins_as_the_c_library_says_in_every_zone();
    void numbers_are_grouped_and_pointed_by_the_locale_data();
    void numbers_are_grouped_and_pointed_by_the_locale();
    void grouping_sizes_repeat_the_last_and_stop_at_char_max_data();
    void grouping_sizes_repeat_the_last_and_stop_at_char_max();
    void date_of_death_reads_in_english_on_the_12_hour_clock_data();
    void date_of_death_reads_in_english_on_the_12_hour_clock();
    void date_of_death_is_english_under_any_system_locale_data();
    void date_of_death_is_english_under_any_system_locale();
    void cleanup() { std::setlocale(LC_ALL, "C"); }
};

void UpdateArithmeticTest::age_counts_from_midnight_less_the_utc_offset_data()
{
    QTest::addColumn<QByteArray>("zone");
    // Wall-clock time in the zone, or a UTC time where that wall-clock time happened twice.
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<qint64>("age");
    // 10 days and 12 hours elapsed = 907200 s
    QTest::newRow("UTC+1 in summer time") << QByteArray("Europe/Berlin") << QDateTime(QDate(2026, 7, 15), QTime(12, 0))
                                          << QDate(2026, 7, 5) << qint64(907200 - 7200 + 3600);
    QTest::newRow("UTC+1 in winter") << QByteArray("Europe/Berlin") << QDateTime(QDate(2026, 1, 15), QTime(12, 0))
                                     << QDate(2026, 1, 5) << qint64(907200 - 3600);
    QTest::newRow("UTC-5 without summer time")
        << QByteArray("America/Panama") << QDateTime(QDate(2026, 1, 15), QTime(12, 0)) << QDate(2026, 1, 5)
        << qint64(907200 + 18000);
    QTest::newRow("born today at UTC+10")
        << QByteArray("Australia/Brisbane") << QDateTime(QDate(2026, 3, 1), QTime(5, 0)) << QDate(2026, 3, 1)
        << qint64(-18000);
    // The clocks went forward on 29 March: 23 hours of that day are real elapsed time.
    QTest::newRow("across the spring change")
        << QByteArray("Europe/Berlin") << QDateTime(QDate(2026, 3, 30), QTime(0, 0)) << QDate(2026, 3, 29)
        << qint64(23 * 3600 - 7200 + 3600);
    QTest::newRow("half-hour zone in summer time")
        << QByteArray("Australia/Lord_Howe") << QDateTime(QDate(2026, 1, 15), QTime(12, 0)) << QDate(2026, 1, 5)
        << qint64(907200 - 39600 + 3600);
    QTest::newRow("UTC+12:45 in winter") << QByteArray("Pacific/Chatham") << QDateTime(QDate(2026, 7, 15), QTime(12, 0))
                                         << QDate(2026, 7, 5) << qint64(907200 - 45900);
    // Born on a day whose midnight the clocks skipped: the day starts at 01:00. The elapsed seconds run from that
    // 01:00 to now, both as UTC instants worked out by hand from the zone's transitions.
    const auto from_first_moment = [](QDateTime first_utc, QDateTime now_utc) {
        first_utc.setTimeSpec(Qt::UTC);
        now_utc.setTimeSpec(Qt::UTC);
        return first_utc.secsTo(now_utc);
    };
    QTest::newRow("Sao Paulo 1990-10-21, now -03")
        << QByteArray("America/Sao_Paulo") << QDateTime(QDate(2026, 7, 15), QTime(12, 0)) << QDate(1990, 10, 21)
        << from_first_moment(QDateTime(QDate(1990, 10, 21), QTime(3, 0)), QDateTime(QDate(2026, 7, 15), QTime(15, 0))) +
               10800;
    QTest::newRow("Santiago 1972-10-15, now -04")
        << QByteArray("America/Santiago") << QDateTime(QDate(2026, 7, 15), QTime(12, 0)) << QDate(1972, 10, 15)
        << from_first_moment(QDateTime(QDate(1972, 10, 15), QTime(4, 0)), QDateTime(QDate(2026, 7, 15), QTime(16, 0))) +
               14400;
    QTest::newRow("Havana 2024-03-10, now -04 in summer time")
        << QByteArray("America/Havana") << QDateTime(QDate(2026, 7, 15), QTime(12, 0)) << QDate(2024, 3, 10)
        << from_first_moment(QDateTime(QDate(2024, 3, 10), QTime(5, 0)), QDateTime(QDate(2026, 7, 15), QTime(16, 0))) +
               14400 + 3600;
    QTest::newRow("Tehran 1980-03-21, now +03:30")
        << QByteArray("Asia/Tehran") << QDateTime(QDate(2026, 7, 15), QTime(12, 0)) << QDate(1980, 3, 21)
        << from_first_moment(QDateTime(QDate(1980, 3, 20), QTime(20, 30)),
                             QDateTime(QDate(2026, 7, 15), QTime(8, 30))) -
               12600;
    // Born on a day whose midnight happened twice, the clocks set back from 01:00 to 00:00: the day starts at the
    // first 00:00, 59:59 before the last second of the earlier offset as the zone's transitions give it.
    // Havana: 2024-11-03 04:59:59 UT = 00:59:59 CDT (-04), so the first 00:00 is 04:00 UT.
    QTest::newRow("Havana 2024-11-03 with two midnights, now -04 in summer time")
        << QByteArray("America/Havana") << QDateTime(QDate(2026, 7, 15), QTime(12, 0)) << QDate(2024, 11, 3)
        << from_first_moment(QDateTime(QDate(2024, 11, 3), QTime(4, 0)), QDateTime(QDate(2026, 7, 15), QTime(16, 0))) +
               14400 + 3600;
    // Tehran: 1978-08-04 19:59:59 UT = 08-05 00:59:59 +05, so the first 00:00 is 08-04 19:00 UT.
    QTest::newRow("Tehran 1978-08-05 with two midnights, now +03:30")
        << QByteArray("Asia/Tehran") << QDateTime(QDate(2026, 7, 15), QTime(12, 0)) << QDate(1978, 8, 5)
        << from_first_moment(QDateTime(QDate(1978, 8, 4), QTime(19, 0)), QDateTime(QDate(2026, 7, 15), QTime(8, 30))) -
               12600;
    // Berlin: 1916-09-30 22:59:59 UT = 10-01 00:59:59 CEST (+02), so the first 00:00 is 09-30 22:00 UT.
    QTest::newRow("Berlin 1916-10-01 with two midnights, now +02 in summer time")
        << QByteArray("Europe/Berlin") << QDateTime(QDate(2026, 7, 15), QTime(12, 0)) << QDate(1916, 10, 1)
        << from_first_moment(QDateTime(QDate(1916, 9, 30), QTime(22, 0)), QDateTime(QDate(2026, 7, 15), QTime(10, 0))) -
               7200 + 3600;
    // Sao Paulo: 1950-04-16 02:59:59 UT = 00:59:59 -02, so the first 00:00 is 02:00 UT.
    QTest::newRow("Sao Paulo 1950-04-16 with two midnights, now -03")
        << QByteArray("America/Sao_Paulo") << QDateTime(QDate(2026, 7, 15), QTime(12, 0)) << QDate(1950, 4, 16)
        << from_first_moment(QDateTime(QDate(1950, 4, 16), QTime(2, 0)), QDateTime(QDate(2026, 7, 15), QTime(15, 0))) +
               10800;
    // Set back from just after midnight into the day before, by one hour and by two: the first 00:00 lasted a
    // minute. St Johns: 1995-10-29 02:30:59 UT = 00:00:59 NDT (-02:30), then 23:01 NST. Goose Bay: 1988-10-30
    // 02:00:59 UT = 00:00:59 ADDT (-02), then 22:01 AST.
    QTest::newRow("St Johns 1995-10-29 set back into the day before, now -02:30 in summer time")
        << QByteArray("America/St_Johns") << QDateTime(QDate(2026, 7, 15), QTime(12, 0)) << QDate(1995, 10, 29)
        << from_first_moment(QDateTime(QDate(1995, 10, 29), QTime(2, 30)),
                             QDateTime(QDate(2026, 7, 15), QTime(14, 30))) +
               9000 + 3600;
    QTest::newRow("Goose Bay 1988-10-30 set back two hours into the day before, now -03 in summer time")
        << QByteArray("America/Goose_Bay") << QDateTime(QDate(2026, 7, 15), QTime(12, 0)) << QDate(1988, 10, 30)
        << from_first_moment(QDateTime(QDate(1988, 10, 30), QTime(2, 0)), QDateTime(QDate(2026, 7, 15), QTime(15, 0))) +
               10800 + 3600;
    // Set back across midnight with no summer time on either side, by 30 minutes and by three hours.
    // Colombo: 2006-04-14 18:29:59 UT = 04-15 00:29:59 +06, so the first 00:00 is 04-14 18:00 UT.
    QTest::newRow("Colombo 2006-04-15 set back 30 minutes, now +05:30")
        << QByteArray("Asia/Colombo") << QDateTime(QDate(2026, 7, 15), QTime(12, 0)) << QDate(2006, 4, 15)
        << from_first_moment(QDateTime(QDate(2006, 4, 14), QTime(18, 0)), QDateTime(QDate(2026, 7, 15), QTime(6, 30))) -
               19800;
    // Casey: 2019-03-16 15:59:59 UT = 03-17 02:59:59 +11, so the first 00:00 is 03-16 13:00 UT.
    QTest::newRow("Casey 2019-03-17 set back three hours, now +08")
        << QByteArray("Antarctica/Casey") << QDateTime(QDate(2026, 7, 15), QTime(12, 0)) << QDate(2019, 3, 17)
        << from_first_moment(QDateTime(QDate(2019, 3, 16), QTime(13, 0)), QDateTime(QDate(2026, 7, 15), QTime(4, 0))) -
               28800;
    // Moscow: summer time on both sides, 1918-09-15 20:28:40 UT = 09-16 00:59:59 MDST (+04:31:19), so the first
    // 00:00 is 09-15 19:28:41 UT.
    QTest::newRow("Moscow 1918-09-16 set back within summer time, now +03")
        << QByteArray("Europe/Moscow") << QDateTime(QDate(2026, 7, 15), QTime(12, 0)) << QDate(1918, 9, 16)
        << from_first_moment(QDateTime(QDate(1918, 9, 15), QTime(19, 28, 41)),
                             QDateTime(QDate(2026, 7, 15), QTime(9, 0))) -
               10800;
    // Midnights skipped by a gap that is no whole number of minutes: the day begins where the gap ends.
    // Monrovia: 1972-01-07 00:44:29 UT = 01-06 23:59:59 MMT, then 00:44:30 GMT.
    QTest::newRow("Monrovia 1972-01-07 after a gap of 44:30, now GMT")
        << QByteArray("Africa/Monrovia") << QDateTime(QDate(2026, 7, 15), QTime(12, 0)) << QDate(1972, 1, 7)
        << from_first_moment(QDateTime(QDate(1972, 1, 7), QTime(0, 44, 30)),
                             QDateTime(QDate(2026, 7, 15), QTime(12, 0)));
    // Abidjan: 1912-01-01 00:16:07 UT = 1911-12-31 23:59:59 LMT, then 00:16:08 GMT.
    QTest::newRow("Abidjan 1912-01-01 after a gap of 16:08, now GMT")
        << QByteArray("Africa/Abidjan") << QDateTime(QDate(2026, 7, 15), QTime(12, 0)) << QDate(1912, 1, 1)
        << from_first_moment(QDateTime(QDate(1912, 1, 1), QTime(0, 16, 8)),
                             QDateTime(QDate(2026, 7, 15), QTime(12, 0)));
    // Paramaribo: 1945-10-01 03:40:35 UT = 09-30 23:59:59 PMT, then 00:10:36 -03:30.
    QTest::newRow("Paramaribo 1945-10-01 after a gap of 10:36, now -03")
        << QByteArray("America/Paramaribo") << QDateTime(QDate(2026, 7, 15), QTime(12, 0)) << QDate(1945, 10, 1)
        << from_first_moment(QDateTime(QDate(1945, 10, 1), QTime(3, 40, 36)),
                             QDateTime(QDate(2026, 7, 15), QTime(15, 0))) +
               10800;
    // Days that never happened begin where the next day did. Apia: 2011-12-30 09:59:59 UT = 12-29 23:59:59 -10,
    // then 12-31 00:00 +14. Kwajalein: 1993-08-21 11:59:59 UT = 08-20 23:59:59 -12, then 08-22 00:00 +12.
    QTest::newRow("Apia 2011-12-30 never happened, now +13")
        << QByteArray("Pacific/Apia") << QDateTime(QDate(2026, 7, 15), QTime(12, 0)) << QDate(2011, 12, 30)
        << from_first_moment(QDateTime(QDate(2011, 12, 30), QTime(10, 0)),
                             QDateTime(QDate(2026, 7, 14), QTime(23, 0))) -
               46800;
    QTest::newRow("Kwajalein 1993-08-21 never happened, now +12")
        << QByteArray("Pacific/Kwajalein") << QDateTime(QDate(2026, 7, 15), QTime(12, 0)) << QDate(1993, 8, 21)
        << from_first_moment(QDateTime(QDate(1993, 8, 21), QTime(12, 0)), QDateTime(QDate(2026, 7, 15), QTime(0, 0))) -
               43200;
    // Havana: 2026-11-01 04:59:59 UT = 00:59:59 CDT, the first 00:00 is 04:00 UT. Within the first hour the age
    // is its seconds plus 14400 + 3600; counted from the second 00:00 it would be an hour less.
    QTest::newRow("Havana born today, first instant of two midnights")
        << QByteArray("America/Havana") << QDateTime(QDate(2026, 11, 1), QTime(4, 0), Qt::UTC) << QDate(2026, 11, 1)
        << qint64(0 + 14400 + 3600);
    QTest::newRow("Havana born today, 00:59:59 CDT before the clocks go back")
        << QByteArray("America/Havana") << QDateTime(QDate(2026, 11, 1), QTime(4, 59, 59), Qt::UTC)
        << QDate(2026, 11, 1) << qint64(3599 + 14400 + 3600);
    // POSIX TZ rules, which need no zone file. The second springs forward at midnight: 2026-10-18 begins at
    // 01:00 -02, 03:00 UT; now is 14:00 UT, 10 d 11:00 later.
    QTest::newRow("POSIX rule, UTC-4 in summer time")
        << QByteArray("EST5EDT,M3.2.0,M11.1.0") << QDateTime(QDate(2026, 7, 15), QTime(12, 0)) << QDate(2026, 7, 5)
        << qint64(907200 + 14400 + 3600);
    QTest::newRow("POSIX rule going forward at midnight, now -02 in summer time")
        << QByteArray("<-03>3<-02>,M10.3.0/0,M2.3.0/0") << QDateTime(QDate(2026, 10, 28), QTime(12, 0))
        << QDate(2026, 10, 18) << qint64(903600 + 7200 + 3600);
    // UTC where TZ is empty, a lone colon, or names no zone, whatever /etc/localtime holds.
    QTest::newRow("TZ empty") << QByteArray("") << QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC)
                              << QDate(2026, 7, 5) << qint64(907200);
    QTest::newRow("TZ a lone colon") << QByteArray(":") << QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC)
                                     << QDate(2026, 7, 5) << qint64(907200);
    QTest::newRow("TZ naming no zone") << QByteArray("Nowhere/City")
                                       << QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC) << QDate(2026, 7, 5)
                                       << qint64(907200);
    // A zone that counts leap seconds: 2017-01-01 00:00:00 came 27 s after the instant UTC's POSIX clock calls it,
    // the 27th being 2016-12-31 23:59:60.
    QTest::newRow("right/UTC, 27 leap seconds counted")
        << QByteArray("right/UTC") << QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC) << QDate(2017, 1, 1)
        << from_first_moment(QDateTime(QDate(2017, 1, 1), QTime(0, 0, 27)),
                             QDateTime(QDate(2026, 7, 15), QTime(12, 0)));
}

void UpdateArithmeticTest::age_counts_from_midnight_less_the_utc_offset()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, now);
    QFETCH(QDate, birth);
    QFETCH(qint64, age);
    // TZ set to the zone's name, and to its file's path, a form Qt's time zones do not know.
    QList<QByteArray> names{zone};
    if (QFileInfo(QString::fromLatin1("/usr/share/zoneinfo/" + zone)).isFile())
        names << "/usr/share/zoneinfo/" + zone;
    for (const QByteArray &tz : names) {
        const ZoneScope in_zone(tz);
        const qint64 shown = age_in_seconds(c_instant_of(now), birth);
        QVERIFY2(shown == age,
                 qPrintable(QStringLiteral("TZ=%1: %2, not %3").arg(QString::fromLatin1(tz)).arg(shown).arg(age)));
    }
}

void UpdateArithmeticTest::day_begins_where_the_clock_first_reaches_it_data()
{
    // Instants are seconds from the day's 00:00 UTC. leads are the UTC offsets: leads[0] before the first change,
    // leads[i] from changes[i-1] on.
    QTest::addColumn<QList<qint64>>("changes");
    QTest::addColumn<QList<qint64>>("leads");
    QTest::addColumn<qint64>("first");
    const qint64 h = 3600;
    QTest::newRow("+05:30 throughout") << QList<qint64>{} << QList<qint64>{19800} << qint64(-19800);
    QTest::newRow("-12 throughout") << QList<qint64>{} << QList<qint64>{-12 * h} << qint64(12 * h);
    QTest::newRow("POSIX's furthest ahead, 24:59:59") << QList<qint64>{} << QList<qint64>{89999} << qint64(-89999);
    QTest::newRow("POSIX's furthest behind, -24:59:59") << QList<qint64>{} << QList<qint64>{-89999} << qint64(89999);
    QTest::newRow("forward two hours at 23:00, past midnight")
        << QList<qint64>{-h} << QList<qint64>{0, 2 * h} << qint64(-h);
    QTest::newRow("back an hour at 00:30, into the day before")
        << QList<qint64>{-2 * h + 1800} << QList<qint64>{2 * h, h} << qint64(-2 * h);
    QTest::newRow("back an hour at 00:01, into the day before")
        << QList<qint64>{9000 + 60} << QList<qint64>{-9000, -12600} << qint64(9000);
    QTest::newRow("forward a day, past the whole day")
        << QList<qint64>{12 * h} << QList<qint64>{-12 * h, 12 * h} << qint64(12 * h);
    QTest::newRow("back a day, the day passed twice")
        << QList<qint64>{12 * h} << QList<qint64>{12 * h, -12 * h} << qint64(-12 * h);
    // Changes closer together than any real zone's: the later must not hide the earlier.
    QTest::newRow("forward at 23:30, back 90 minutes later")
        << QList<qint64>{-1800, 3600} << QList<qint64>{0, h, 0} << qint64(-1800);
    QTest::newRow("forward at 22:00 and again at 23:50")
        << QList<qint64>{-2 * h, -3000} << QList<qint64>{0, 1800, 5400} << qint64(-3000);
    // A search sampling less often than hourly would step over this 61-minute offset.
    QTest::newRow("forward six hours at 19:30 for 61 minutes, past midnight")
        << QList<qint64>{-16200, -16200 + 3660} << QList<qint64>{0, 6 * h, 0} << qint64(-16200);
    // A leap second, 23:59:60, reads as 23:59:59 again: the day begins a second later than UTC's.
    QTest::newRow("a leap second before midnight") << QList<qint64>{0} << QList<qint64>{0, -1} << qint64(1);
}

void UpdateArithmeticTest::day_begins_where_the_clock_first_reaches_it()
{
    QFETCH(QList<qint64>, changes);
    QFETCH(QList<qint64>, leads);
    QFETCH(qint64, first);
    const QDate day(2000, 1, 1);
    const qint64 midnight = QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    for (qint64 &change : changes)
        change += midnight;
    QCOMPARE(first_instant_of(day, clock_changing_at(changes, leads)) - midnight, first);
}

// In every zone, every day next to a UTC offset change from 1900 to 2037 begins where the C library's local time
// first reaches it.
void UpdateArithmeticTest::day_begins_as_the_c_library_says_in_every_zone()
{
    const qint64 from = QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 to = QDateTime(QDate(2038, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 now = QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    const QList<QByteArray> zones = system_zones();
    QVERIFY(zones.size() > 300);
    QStringList wrong;
    int days = 0;
    for (const QByteArray &zone : zones) {
        const ZoneScope in_zone(zone);
        const std::tm at_now = c_local_time(now);
        const qint64 offset_rule = at_now.tm_gmtoff - (at_now.tm_isdst > 0 ? 3600 : 0);
        const QList<Stretch> stretches = c_library_stretches(from, to);
        for (qsizetype i = 1; i < stretches.size(); ++i) {
            const qint64 change = stretches[i].from;
            const QDate before = date_of(change - 1 + stretches[i - 1].offset);
            const QDate after = date_of(change + stretches[i].offset);
            for (QDate day = std::min(before, after); day <= std::max(before, after).addDays(1); day = day.addDays(1)) {
                const qint64 midnight = QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
                const qint64 expected = now - c_library_first_instant(midnight, stretches) - offset_rule;
                const qint64 age = age_in_seconds(now, day);
                ++days;
                if (age != expected)
                    wrong << QStringLiteral("%1 %2: %3, not %4")
                                 .arg(QString::fromLatin1(zone), day.toString(Qt::ISODate))
                                 .arg(age)
                                 .arg(expected);
            }
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 of %2 days: ").arg(wrong.size()).arg(days) +
                                         wrong.mid(0, 20).join(QStringLiteral("; "))));
    QVERIFY(days > 50000);
}

void UpdateArithmeticTest::numbers_are_grouped_and_pointed_by_the_locale_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    const QByteArray en("en_US.UTF-8"), de("de_DE.UTF-8"), c("C");
    QTest::newRow("en seconds") << en << 2316000000.0 << 0 << "2,316,000,000";
    QTest::newRow("en years") << en << 73.44 << 1 << "73.4";
    QTest::newRow("en probability") << en << 1.25 << 2 << "1.25";
    QTest::newRow("en negative") << en << -18000.0 << 0 << "-18,000";
    QTest::newRow("en minus zero") << en << -18000.0 / 31556925.1 << 1 << "-0.0";
    QTest::newRow("en nearest second") << en << 1234.6 << 0 << "1,235";
    QTest::newRow("en three digits") << en << 999.0 << 0 << "999";
    QTest::newRow("en exactly a thousand") << en << 1000.0 << 0 << "1,000";
    QTest::newRow("en tie rounds as printf does") << en << 2.5 << 0 << "2";
    QTest::newRow("en big with decimals") << en << 1234567.891 << 2 << "1,234,567.89";
    QTest::newRow("de seconds") << de << 2316000000.0 << 0 << "2.316.000.000";
    QTest::newRow("de years") << de << 73.44 << 1 << "73,4";
    QTest::newRow("de probability") << de << 1.25 << 2 << "1,25";
    const QByteArray fr("fr_FR.UTF-8"), ps("ps_AF.UTF-8"), latin("fr_FR.ISO-8859-1");
    // French groups with a narrow no-break space, three bytes in UTF-8.
    QTest::newRow("fr seconds") << fr << 2316000000.0 << 0 << QStringLiteral("2\u202F316\u202F000\u202F000");
    QTest::newRow("fr years") << fr << 73.44 << 1 << "73,4";
    QTest::newRow("fr negative") << fr << -18000.0 << 0 << QStringLiteral("-18\u202F000");
    // Pashto's decimal point and thousands separator are Arabic letters, two bytes each.
    QTest::newRow("ps seconds") << ps << 2316000000.0 << 0 << QStringLiteral("2\u066C316\u066C000\u066C000");
    QTest::newRow("ps years") << ps << 46.5 << 1 << QStringLiteral("46\u066B5");
    QTest::newRow("ps probability") << ps << 1.25 << 2 << QStringLiteral("1\u066B25");
    QTest::newRow("ps big with decimals") << ps << 1234567.891 << 2 << QStringLiteral("1\u066C234\u066C567\u066B89");
    // Not UTF-8: the no-break space is the one byte 0xA0.
    QTest::newRow("Latin-1 seconds") << latin << 1467530900.0 << 0 << QStringLiteral("1\u00A0467\u00A0530\u00A0900");
    QTest::newRow("Latin-1 years") << latin << 46.5 << 1 << "46,5";
    QTest::newRow("C groups nothing") << c << 2316000000.0 << 0 << "2316000000";
    QTest::newRow("C years") << c << 73.44 << 1 << "73.4";
}

void UpdateArithmeticTest::numbers_are_grouped_and_pointed_by_the_locale()
{
    QFETCH(QByteArray, locale);
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QVERIFY2(std::setlocale(LC_ALL, locale.constData()), "locale not generated: scripts/setup.sh generates it");
    QCOMPARE(format_number(value, decimals, process_number_convention()), text);
}

void UpdateArithmeticTest::grouping_sizes_repeat_the_last_and_stop_at_char_max_data()
{
    QTest::addColumn<QByteArray>("grouping");
    QTest::addColumn<QString>("text");
    QTest::newRow("Indian 3 then 2s") << QByteArray("\x03\x02") << "1 23 45 67 890";
    QTest::newRow("3 then no more") << QByteArray("\x03\x7f") << "1234567 890";
    QTest::newRow("empty groups nothing") << QByteArray() << "1234567890";
}

void UpdateArithmeticTest::grouping_sizes_repeat_the_last_and_stop_at_char_max()
{
    QFETCH(QByteArray, grouping);
    QFETCH(QString, text);
    NumberConvention c;
    c.thousands_sep = QStringLiteral(" ");
    c.grouping = grouping.toStdString();
    QCOMPARE(format_number(1234567890.0, 0, c), text);
}

void UpdateArithmeticTest::date_of_death_reads_in_english_on_the_12_hour_clock_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");
    QTest::newRow("afternoon") << QByteArray("en_US.UTF-8") << QDateTime(QDate(2061, 4, 27), QTime(15, 15, 42))
                               << "2061-04-27  03:15:42 PM";
    QTest::newRow("just past midnight") << QByteArray("en_US.UTF-8") << QDateTime(QDate(2061, 4, 27), QTime(0, 5))
                                        << "2061-04-27  12:05:00 AM";
    QTest::newRow("noon") << QByteArray("en_US.UTF-8") << QDateTime(QDate(2061, 4, 27), QTime(12, 0))
                          << "2061-04-27  12:00:00 PM";
}

void UpdateArithmeticTest::date_of_death_reads_in_english_on_the_12_hour_clock()
{
    QFETCH(QByteArray, locale);
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    QVERIFY2(std::setlocale(LC_ALL, locale.constData()), "locale not generated: scripts/setup.sh generates it");
    QCOMPARE(dday_text(when.date(), when.time()), text);
}

void UpdateArithmeticTest::date_of_death_is_english_under_any_system_locale_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("system_name"); // what QLocale::system() must say, so that the locale took effect
    QTest::newRow("German") << QByteArray("de_DE.UTF-8") << "de_DE";
    QTest::newRow("Pashto, Arabic script") << QByteArray("ps_AF.UTF-8") << "ps_AF";
}

void UpdateArithmeticTest::date_of_death_is_english_under_any_system_locale()
{
    QFETCH(QByteArray, locale);
    QFETCH(QString, system_name);
    // Qt reads the system locale once, when the application starts: the check runs in a process of its own.
    if (qEnvironmentVariable("HOURWELL_CHILD_LOCALE").toUtf8() == locale) {
        QCOMPARE(QLocale::system().name(), system_name);
        QCOMPARE(dday_text(QDate(2061, 4, 27), QTime(15, 15, 42)), QStringLiteral("2061-04-27  03:15:42 PM"));
        QCOMPARE(dday_text(QDate(2061, 4, 27), QTime(0, 5)), QStringLiteral("2061-04-27  12:05:00 AM"));
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", locale);
    env.insert("LANG", locale);
    env.insert("HOURWELL_CHILD_LOCALE", locale);
    const QString row = QStringLiteral("%1:%2").arg(QTest::currentTestFunction(), QTest::currentDataTag());
    const ToolRun child = run_to_end(QCoreApplication::applicationFilePath(), {row}, 20000, env);
    QVERIFY2(child.finished && child.exit_code == 0, qPrintable(child.output + child.errors));
    QVERIFY2(child.output.contains(QStringLiteral("Totals: 3 passed, 0 failed")), qPrintable(child.output));
}

HOURWELL_TEST_MAIN(UpdateArithmeticTest)
#include "tst_update.moc"
