// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The real program on a clock set by libfaketime reads the system clock as an instant through an hour the
// clocks repeat.

#include "app/Hourwell.h"
#include "tests/testsupport.h"

#include <QRegularExpression>
#include <cstdlib>
#include <ctime>

using namespace hourwell;
using namespace hourwell::test;

namespace {

// Almaty set its clocks back from 2024-03-01 00:00 +06 to 2024-02-29 23:00 +05, so 23:00 to 23:59:59 happened
// twice: from 17:00 UT and again from 18:00 UT. FAKETIME moves the clock to the first 23:30 by an offset, not an
// absolute time: libfaketime reads an absolute time as local time, which in that hour means the second pass, and a
// start before the hour leaves mktime guessing the first pass's offset, which would hide a program that wrongly
// recomputes now from its wall clock.
const QDateTime _first_23_30(QDate(2024, 2, 29), QTime(17, 30), Qt::UTC);
const QDateTime _first_pass_begins(QDate(2024, 2, 29), QTime(17, 0), Qt::UTC);

// One update as the program's debug lines tell it.
struct Update
{
    QString clock; // now's wall clock
    double years_left = 0;
    QString dday; // the date of death, ISO 8601 with its offset
};

// The first update whose wall clock is within the repeated hour, from the program's standard error.
std::optional<Update> first_update_in_the_repeated_hour(const QString &errors)
{
    static const QRegularExpression update(QStringLiteral(
        "update_ui: now=(Thu Feb 29 23:\\d\\d:\\d\\d 2024)\\n.*years_left=([^\\n]+)\\n.*d_date_and_time=([^\\n]+)\\n"));
    const QRegularExpressionMatch found = update.match(errors);
    if (!found.hasMatch())
        return std::nullopt;
    return Update{found.captured(1), found.captured(2).toDouble(), found.captured(3)};
}

// The C library's local time in the zone at an instant, in the debug line's format for the date of death.
QString iso_wall_clock_at(qint64 instant, const QByteArray &zone)
{
    const ZoneScope in_zone(zone);
    const std::time_t t = std::time_t(instant);
    std::tm local = {};
    localtime_r(&t, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    const long minutes = std::labs(local.tm_gmtoff) / 60;
    return QString::fromLatin1(text) +
           QString::asprintf("%c%02ld:%02ld", local.tm_gmtoff < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

} // namespace

class ClockTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(QFile::exists(binary_path()), "HOURWELL_BINARY must name the built program"); }
    void the_system_clock_is_read_as_an_instant_through_an_hour_the_clocks_repeat_data();
    void the_system_clock_is_read_as_an_instant_through_an_hour_the_clocks_repeat();
};

void ClockTest::the_system_clock_is_read_as_an_instant_through_an_hour_the_clocks_repeat_data()
{
    QTest::addColumn<QByteArray>("tz");
    QTest::newRow("TZ naming Almaty") << QByteArray("Asia/Almaty");
    QTest::newRow("TZ naming Almaty's file by its path") << QByteArray("/usr/share/zoneinfo/Asia/Almaty");
}

// The real program on the system clock, which libfaketime moves; set_clock(), the tests' stand-in, is not used.
void ClockTest::the_system_clock_is_read_as_an_instant_through_an_hour_the_clocks_repeat()
{
    QFETCH(QByteArray, tz);
    const QString libfaketime = qEnvironmentVariable("HOURWELL_LIBFAKETIME");
    if (libfaketime.isEmpty())
        QSKIP("needs libfaketime, which scripts/setup.sh installs (the faketime package), found when CMake configures");
    QTemporaryDir home;
    write_returning_user_settings(child_settings_file(home.path()));
    QProcessEnvironment env = child_environment(home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TZ", QString::fromLatin1(tz));
    env.insert("LD_PRELOAD", libfaketime);
    const qint64 shift = _first_23_30.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch();
    env.insert("FAKETIME", QStringLiteral("%1%2").arg(shift < 0 ? '-' : '+').arg(std::llabs(shift)));
    env.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");
    // libfaketime is preloaded before AddressSanitizer's runtime, which then asks to come first.
    if (under_address_sanitizer())
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home.path());
    program.start(binary_path(), {"DEBUG"});
    QVERIFY(program.waitForStarted());
    const qint64 pid = program.processId();
    QString errors;
    std::optional<Update> update;
    wait_until(
        [&] {
            errors += QString::fromUtf8(program.readAllStandardError());
            update = first_update_in_the_repeated_hour(errors);
            return update || program.state() == QProcess::NotRunning;
        },
        20000);
    program.kill();
    program.waitForFinished();
    // libfaketime creates shared memory named by the pid and removes it only at exit(): a later process with the
    // same pid would fail to start while it is there.
    for (const char *name : {"faketime_shm_%1", "sem.faketime_sem_%1"})
        QFile::remove(QStringLiteral("/dev/shm/") + QString::fromLatin1(name).arg(pid));
    QVERIFY2(update, qPrintable(errors));
    // The wall clock shown is in the first pass, and the program must have taken it as such: the date of death lies
    // years_left after the first pass's instant, not the second's.
    const qint64 into_the_hour = QTime(23, 0).secsTo(QTime::fromString(update->clock.mid(11, 8), "HH:mm:ss"));
    const qint64 instant = _first_pass_begins.toSecsSinceEpoch() + into_the_hour;
    const double seconds_left = update->years_left * _seconds_per_tropical_year;
    QCOMPARE(update->dday, iso_wall_clock_at(instant + qint64(seconds_left), "Asia/Almaty"));
}

HOURWELL_TEST_MAIN(ClockTest)
#include "tst_clock.moc"
