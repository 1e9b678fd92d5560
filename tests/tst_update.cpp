// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#include "app/update.h"
#include "tests/testsupport.h"

#include <QTimeZone>
#include <clocale>

using namespace hourwell;

class UpdateArithmeticTest : public QObject
{
    Q_OBJECT

private slots:
    void age_counts_from_midnight_less_the_utc_offset_data();
    void age_counts_from_midnight_less_the_utc_offset();
    void numbers_are_grouped_and_pointed_by_the_locale_data();
    void numbers_are_grouped_and_pointed_by_the_locale();
    void grouping_sizes_repeat_the_last_and_stop_at_char_max_data();
    void grouping_sizes_repeat_the_last_and_stop_at_char_max();
    void date_of_death_reads_in_english_on_the_12_hour_clock_data();
    void date_of_death_reads_in_english_on_the_12_hour_clock();
    void cleanup() { std::setlocale(LC_ALL, "C"); }
};

void UpdateArithmeticTest::age_counts_from_midnight_less_the_utc_offset_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("now_local"); // wall-clock time in the zone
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
}

void UpdateArithmeticTest::age_counts_from_midnight_less_the_utc_offset()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, now_local);
    QFETCH(QDate, birth);
    QFETCH(qint64, age);
    const QTimeZone tz(zone);
    QVERIFY2(tz.isValid(), zone.constData());
    const QDateTime now(now_local.date(), now_local.time(), tz);
    QCOMPARE(age_in_seconds(now, birth), age);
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
    QTest::newRow("C groups nothing") << c << 2316000000.0 << 0 << "2316000000";
    QTest::newRow("C years") << c << 73.44 << 1 << "73.4";
}

void UpdateArithmeticTest::numbers_are_grouped_and_pointed_by_the_locale()
{
    QFETCH(QByteArray, locale);
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    if (!std::setlocale(LC_ALL, locale.constData()))
        QSKIP("locale not generated (scripts/setup.sh generates en_US.UTF-8 and de_DE.UTF-8)");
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
    QTest::newRow("German locale still English")
        << QByteArray("de_DE.UTF-8") << QDateTime(QDate(2061, 4, 27), QTime(15, 15, 42)) << "2061-04-27  03:15:42 PM";
}

void UpdateArithmeticTest::date_of_death_reads_in_english_on_the_12_hour_clock()
{
    QFETCH(QByteArray, locale);
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    if (!std::setlocale(LC_ALL, locale.constData()))
        QSKIP("locale not generated");
    qputenv("LC_ALL", locale);
    QCOMPARE(dday_text(when), text);
    qunsetenv("LC_ALL");
}

HOURWELL_TEST_MAIN(UpdateArithmeticTest)
#include "tst_update.moc"
