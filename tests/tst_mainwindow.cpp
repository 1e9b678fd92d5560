// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The main window's core: construction, the once-a-second update, quitting and its settings write, errors,
// centring, and what an update shows across time zones and clock changes.

#include "app/Hourwell.h"
#include "app/MainWindow.h"
#include "app/placement.h"
#include "app/platform.h"
#include "app/update.h"
#include "commands/SimpleDialog.h"
#include "tests/testsupport.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimeZone>
#include <QTimer>
#include <clocale>

using namespace hourwell;
using namespace hourwell::test;

namespace {

// Ages 10 and 10 side by side: any age below 10 makes the lookup divide by zero.
const QString _dividing_table = QStringLiteral("10 0.1 1 50 0.1 1 55\n10 0.1 1 50 0.1 1 55\n200 0.9 0 1 0.9 0 1\n");

const QDate _today(2026, 7, 15);

// One year left at any age up to 120, so that the date of death is now + 31,556,925 s (the tropical year cut to
// whole seconds) = now + 365 days 05:48:45.
const QString _one_year_left_table = QStringLiteral("0 0.01 1 1 0.01 1 1\n120 0.01 1 1 0.01 1 1\n");

QString stored(const QString &key)
{
    QSettings store;
    return store.value(key).toString();
}

// What one update of a window shows.
struct Tick
{
    QString age_seconds;
    QString dday;
    QDate earliest; // the date editor's range
    QDate latest;
    QString debug; // the debug line that names now
};

// A window with the given birthday and one year left at any age, its clock stopped at instant.
std::unique_ptr<MainWindow> window_at(const QDateTime &instant, const QString &birthday)
{
    set_clock([instant] { return instant; });
    use_fresh_store(QTest::currentTestFunction());
    QSettings().setValue("General/Birthday", birthday);
    auto w = std::make_unique<MainWindow>();
    w->life_expect = std::make_unique<LifeExpectancy>(_one_year_left_table);
    return w;
}

// What the window shows after one more update.
Tick tick(MainWindow &w)
{
    std::setlocale(LC_NUMERIC, "en_US.UTF-8");
    set_debug_mode(true);
    const QString said = QString::fromUtf8(captured_stderr([&] { w.update_ui(); }));
    set_debug_mode(false);
    std::setlocale(LC_NUMERIC, "C");
    const QString debug_now = said.split('\n').filter(QStringLiteral("update_ui: now=")).value(0);
    return {w.lblAgeSecondsValue->text(), w.lblDDayValue->text(), w.dateEditBirthdate->minimumDate(),
            w.dateEditBirthdate->maximumDate(), debug_now};
}

Tick tick_at(const QDateTime &instant, const QString &birthday)
{
    return tick(*window_at(instant, birthday));
}

} // namespace

Q_DECLARE_METATYPE(Tick)

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // A fixed clock: 2026-07-15 12:00 in whatever zone the test runs in.
    void init()
    {
        reset_recorded_exit_status();
        fix_clock(_today, QTime(12, 0));
    }
    void cleanup() { set_clock({}); }
    void centring_floors_and_tests_the_edges_data();
    void centring_floors_and_tests_the_edges();
    void center_window_moves_the_window_and_ignores_none();
    void first_construction_writes_every_key_without_a_change_signal();
    void construction_shows_values_not_placeholders();
    void values_are_redrawn_every_second();
    void quit_writes_once_though_it_runs_twice();
    void quit_after_uninstall_writes_nothing();
    void quit_cancels_a_pending_write_and_writes_at_once();
    void stored_birth_date_below_the_range_is_raised_with_a_nested_update();
    void show_error_logs_then_shows_a_rich_text_box();
    void fatal_show_error_ends_with_status_1_after_the_box();
    void failed_update_stops_both_timers_and_reports_fatally();
    void failed_first_update_without_debounce_timer_reports_fatally();
    void born_on_a_skipped_or_doubled_midnight_counts_from_the_first_moment_data();
    void born_on_a_skipped_or_doubled_midnight_counts_from_the_first_moment();
    void one_tick_shows_the_clock_instant_on_the_c_librarys_local_time_data();
    void one_tick_shows_the_clock_instant_on_the_c_librarys_local_time();
    void the_window_reads_the_zone_the_c_library_reads_data();
    void the_window_reads_the_zone_the_c_library_reads();
    void a_zone_changed_while_running_shows_at_the_next_update_data();
    void a_zone_changed_while_running_shows_at_the_next_update();
};

void MainWindowTest::centring_floors_and_tests_the_edges_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("fits") << QSize(315, 385) << QRect(0, 25, 1440, 875) << QPoint(562, 245);
    QTest::newRow("too wide goes to 100") << QSize(1200, 385) << QRect(0, 25, 1000, 700) << QPoint(100, 157);
    QTest::newRow("screen on the right raised to its left edge")
        << QSize(315, 385) << QRect(1440, 0, 1920, 1080) << QPoint(1440, 347);
    QTest::newRow("screen on the left fails the right test")
        << QSize(315, 385) << QRect(-1920, 0, 1920, 1080) << QPoint(100, 347);
    QTest::newRow("odd negative difference floors") << QSize(1005, 2000) << QRect(0, 0, 2000, 1000) << QPoint(497, 100);
    QTest::newRow("negative floors down") << QSize(105, 300) << QRect(0, 0, 100, 1000) << QPoint(100, 350);
}

void MainWindowTest::centring_floors_and_tests_the_edges()
{
    QFETCH(QSize, window);
    QFETCH(QRect, screen);
    QFETCH(QPoint, position);
    QCOMPARE(centred_position(window, screen), position);
    QCOMPARE(floor_div(-5, 2), -3);
}

void MainWindowTest::center_window_moves_the_window_and_ignores_none()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    w.center_window(nullptr);
    QVERIFY(!w.isVisible());
    w.center_window(&w);
    QVERIFY(w.isVisible());
    QCOMPARE(w.pos(), centred_position(w.size(), w.screen()->availableGeometry()));
}

void MainWindowTest::first_construction_writes_every_key_without_a_change_signal()
{
    const QString file = use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    QCOMPARE(w.settings_timer, nullptr); // a change signal would have started a delayed write
    w.settings->sync();
    QVERIFY(QFile::exists(file));
    QSettings store;
    QStringList keys = store.allKeys();
    keys.sort();
    QCOMPARE(keys, (QStringList{"General/Birthday", "General/PdfName", "General/SettingsFileVersion", "General/Sex",
                                "General/ShowHelp", "General/fontString", "MainWindow/Position", "MainWindow/Size"}));
    QCOMPARE(store.value("General/Birthday").toString(), QStringLiteral("1952-01-30"));
    QCOMPARE(store.value("General/Sex").toString(), QStringLiteral("MALE"));
    QCOMPARE(store.value("General/ShowHelp").toBool(), true);
    QCOMPARE(store.value("MainWindow/Size").toSize(), QSize(315, 385));
}

void MainWindowTest::construction_shows_values_not_placeholders()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Hourwell v7.8"));
    QCOMPARE(w.sex, male);
    QVERIFY(w.lblDDayValue->text().contains(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d  \\d\\d:\\d\\d:\\d\\d [AP]M$")));
    QVERIFY(w.lblDeathProbabilityValue->text().endsWith(QStringLiteral("% within one year")));
    QVERIFY(w.lblAgeSecondsValue->text() != QStringLiteral("63,000,000"));
    QCOMPARE(w.dateEditBirthdate->maximumDate(), _today);
    QCOMPARE(w.dateEditBirthdate->minimumDate(), QDate(1908, 7, 15));
    QVERIFY(w.update_ui_timer->isActive());
    QCOMPARE(w.update_ui_timer->interval(), 1000);
}

void MainWindowTest::values_are_redrawn_every_second()
{
    use_fresh_store(QTest::currentTestFunction());
    start_clock_at(_today, QTime(12, 0));
    MainWindow w;
    const QString before = w.lblAgeSecondsValue->text();
    QTRY_VERIFY_WITH_TIMEOUT(w.lblAgeSecondsValue->text() != before, 2500);
}

void MainWindowTest::quit_writes_once_though_it_runs_twice()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    w.show();
    w.radioButtonFemale->setChecked(true);
    QSignalSpy writes(&w, &MainWindow::settings_written);
    w.quit_app(); // the Quit action
    QCOMPARE(writes.count(), 1);
    QCOMPARE(stored("General/Sex"), QStringLiteral("FEMALE"));
    QVERIFY(!w.isVisible());
    w.quit_app(); // aboutToQuit: the values it would write are the ones stored already
    QCOMPARE(writes.count(), 1);
    QCOMPARE(stored("General/Sex"), QStringLiteral("FEMALE"));
    QCOMPARE(w.settings_timer, nullptr);
}

void MainWindowTest::quit_after_uninstall_writes_nothing()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    w.writePreferences = false;
    w.radioButtonFemale->setChecked(true); // starts a delayed write, which the quit leaves alone
    QSignalSpy writes(&w, &MainWindow::settings_written);
    w.quit_app();
    QCOMPARE(writes.count(), 0);
    QCOMPARE(stored("General/Sex"), QStringLiteral("MALE"));
}

void MainWindowTest::quit_cancels_a_pending_write_and_writes_at_once()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    w.dateEditBirthdate->setDate(QDate(1990, 5, 17));
    QVERIFY(w.settings_timer && w.settings_timer->isActive());
    QCOMPARE(stored("General/Birthday"), QStringLiteral("1952-01-30"));
    QSignalSpy writes(&w, &MainWindow::settings_written);
    w.quit_app();
    QCOMPARE(stored("General/Birthday"), QStringLiteral("1990-05-17"));
    QCOMPARE(w.settings_timer, nullptr);
    QCOMPARE(writes.count(), 1);
    QVERIFY2(!writes.wait(1300), "the cancelled delayed write must not come after all");
}

void MainWindowTest::stored_birth_date_below_the_range_is_raised_with_a_nested_update()
{
    use_fresh_store(QTest::currentTestFunction());
    {
        QSettings store;
        store.setValue("General/Birthday", "1850-01-01");
    }
    MainWindow w;
    const QDate lowest(1908, 7, 15);
    QCOMPARE(w.dateEditBirthdate->date(), lowest);
    QVERIFY2(w.settings_timer, "the raise runs settings_changed, which starts a delayed write");
    const double years = double(age_in_seconds(current_instant(), lowest)) / _seconds_per_tropical_year;
    QCOMPARE(w.lblAgeYearsValue->text(), format_number(years, 1, process_number_convention()));
    QTRY_COMPARE_WITH_TIMEOUT(stored("General/Birthday"), lowest.toString("yyyy-MM-dd"), 3000);
}

void MainWindowTest::show_error_logs_then_shows_a_rich_text_box()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    QFile::remove(logfile);
    QString text;
    QString title;
    int format = -1;
    bool logged_before_box = false;
    when_modal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        text = box->text();
        title = box->windowTitle();
        format = box->textFormat();
        logged_before_box = QFile::exists(logfile);
        box->accept();
    });
    const QByteArray said = captured_stderr([&] { w.show_error(QStringLiteral("one<br>two")); });
    QCOMPARE(text, QStringLiteral("<b>Error:</b><br>one<br>two"));
    QCOMPARE(title, QStringLiteral("Hourwell Error"));
    QCOMPARE(format, int(Qt::RichText));
    QVERIFY(logged_before_box);
    QCOMPARE(said, QByteArray());
    QCOMPARE(recorded_exit_status(), -1);
    QFile log(logfile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString record = QString::fromUtf8(log.readAll());
    const QString dashes(79, '-');
    QVERIFY2(record.endsWith(" ERROR \n" + dashes + "\nHourwell: one<br>two\n" + dashes + "\n"), qPrintable(record));
}

void MainWindowTest::fatal_show_error_ends_with_status_1_after_the_box()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    QString text;
    answer_message_box(QMessageBox::Ok, &text);
    const QByteArray said = captured_stderr([&] { w.show_error(QStringLiteral("bad"), true); });
    QCOMPARE(text, QStringLiteral("<b>Error:</b><br>bad<br><br>Click Ok to close Hourwell."));
    QCOMPARE(said, QByteArray("Exit via Hourwell.show_error()\n"));
    QCOMPARE(recorded_exit_status(), 1);
}

void MainWindowTest::failed_update_stops_both_timers_and_reports_fatally()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    w.dateEditBirthdate->setDate(_today.addDays(-1)); // starts the debounce timer
    QVERIFY(w.settings_timer && w.settings_timer->isActive());
    w.life_expect = std::make_unique<LifeExpectancy>(_dividing_table);
    bool timers_stopped_before_box = false;
    QString text;
    when_modal([&](QWidget *modal) {
        timers_stopped_before_box = !w.update_ui_timer->isActive() && !w.settings_timer->isActive();
        auto *box = qobject_cast<QMessageBox *>(modal);
        text = box ? box->text() : QString();
        modal->close();
    });
    w.update_ui();
    QVERIFY(timers_stopped_before_box);
    QCOMPARE(text, QStringLiteral("<b>Error:</b><br>Exception at end of Hourwell.update_ui():<br>"
                                  "LifeExpectancy.get_probabilities: age_high equals age_low;\nresult would be to "
                                  "divide by zero.<br><br>Click Ok to close Hourwell."));
    QCOMPARE(recorded_exit_status(), 1);
}

void MainWindowTest::failed_first_update_without_debounce_timer_reports_fatally()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    QCOMPARE(w.settings_timer, nullptr);
    w.life_expect = std::make_unique<LifeExpectancy>(_dividing_table);
    {
        const QSignalBlocker quiet(w.dateEditBirthdate);
        w.dateEditBirthdate->setDate(_today);
    }
    answer_message_box(QMessageBox::Ok);
    w.update_ui();
    QVERIFY(!w.update_ui_timer->isActive());
    QCOMPARE(recorded_exit_status(), 1);
}

void MainWindowTest::born_on_a_skipped_or_doubled_midnight_counts_from_the_first_moment_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("now"); // wall-clock time in the zone, or a UTC time naming the instant
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("years");
    const QDateTime noon(_today, QTime(12, 0));
    // From the UTC moment of the day's 01:00 to 2026-07-15 12:00 local, less the offset, plus an hour in
    // summer time; worked out by hand from the zones' transitions.
    QTest::newRow("Sao Paulo") << QByteArray("America/Sao_Paulo") << noon << "1990-10-21"
                               << "1,127,660,400"
                               << "35.7";
    QTest::newRow("Santiago") << QByteArray("America/Santiago") << noon << "1972-10-15"
                              << "1,696,176,000"
                              << "53.7";
    QTest::newRow("Havana") << QByteArray("America/Havana") << noon << "2024-03-10"
                            << "74,102,400"
                            << "2.3";
    QTest::newRow("Tehran") << QByteArray("Asia/Tehran") << noon << "1980-03-21"
                            << "1,461,659,400"
                            << "46.3";
    // Where midnight happened twice, from the first 00:00 (59:59 before the earlier clock's last second):
    // Havana 2024-11-03 04:00 UT to 2026-07-15 16:00 UT is 53,524,800 s, + 14400 + 3600.
    QTest::newRow("Havana, two midnights") << QByteArray("America/Havana") << noon << "2024-11-03"
                                           << "53,542,800"
                                           << "1.7";
    // Tehran 1978-08-04 19:00 UT to 2026-07-15 08:30 UT is 1,512,999,000 s, - 12600.
    QTest::newRow("Tehran, two midnights") << QByteArray("Asia/Tehran") << noon << "1978-08-05"
                                           << "1,512,986,400"
                                           << "47.9";
    // Berlin 1916-09-30 22:00 UT to 2026-07-15 10:00 UT is 3,464,596,800 s, - 7200 + 3600.
    QTest::newRow("Berlin, two midnights") << QByteArray("Europe/Berlin") << noon << "1916-10-01"
                                           << "3,464,593,200"
                                           << "109.8";
    // Sao Paulo 1950-04-16 02:00 UT to 2026-07-15 15:00 UT is 2,406,200,400 s, + 10800.
    QTest::newRow("Sao Paulo, two midnights") << QByteArray("America/Sao_Paulo") << noon << "1950-04-16"
                                              << "2,406,211,200"
                                              << "76.2";
    // St Johns set its clocks back from 00:01 to 23:01: 1995-10-29 02:30 UT to 2026-07-15 14:30 UT is
    // 969,192,000 s, + 9000 + 3600.
    QTest::newRow("St Johns, set back into the day before") << QByteArray("America/St_Johns") << noon << "1995-10-29"
                                                            << "969,204,600"
                                                            << "30.7";
    // Where a gap of no whole minutes skipped midnight, from its end: Monrovia 1972-01-07 00:44:30 UT to
    // 2026-07-15 12:00 UT is 1,720,523,730 s.
    QTest::newRow("Monrovia, a gap of 44:30") << QByteArray("Africa/Monrovia") << noon << "1972-01-07"
                                              << "1,720,523,730"
                                              << "54.5";
    // A day that never happened begins with the next: Apia 2011-12-30 10:00 UT to 2026-07-14 23:00 UT is
    // 458,830,800 s, - 46800.
    QTest::newRow("Apia, a day that never happened") << QByteArray("Pacific/Apia") << noon << "2011-12-30"
                                                     << "458,784,000"
                                                     << "14.5";
    // Havana 2026-11-01 04:00 UT to 04:59:59 UT (00:59:59 CDT) is 3599 s, + 14400 + 3600.
    QTest::newRow("Havana, born today, 00:59:59 CDT before the clocks go back")
        << QByteArray("America/Havana") << QDateTime(QDate(2026, 11, 1), QTime(4, 59, 59), Qt::UTC) << "2026-11-01"
        << "21,599"
        << "0.0";
}

void MainWindowTest::born_on_a_skipped_or_doubled_midnight_counts_from_the_first_moment()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, now);
    QFETCH(QString, birthday);
    QFETCH(QString, seconds);
    QFETCH(QString, years);
    const ZoneScope in_zone(zone);
    if (now.timeSpec() == Qt::UTC)
        set_clock([now] { return now; });
    else
        fix_clock(now.date(), now.time());
    QVERIFY(std::setlocale(LC_NUMERIC, "en_US.UTF-8"));
    use_fresh_store(QTest::currentTestFunction());
    QSettings().setValue("General/Birthday", birthday);
    MainWindow w;
    std::setlocale(LC_NUMERIC, "C");
    QCOMPARE(w.dateEditBirthdate->date().toString(Qt::ISODate), birthday);
    QCOMPARE(w.lblAgeSecondsValue->text(), seconds);
    QCOMPARE(w.lblAgeYearsValue->text(), years);
}

void MainWindowTest::one_tick_shows_the_clock_instant_on_the_c_librarys_local_time_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("dday");
    QTest::addColumn<QDate>("earliest");
    QTest::addColumn<QDate>("latest");
    QTest::addColumn<QString>("clock"); // the wall clock the debug line reads now on
    const auto utc = [](int year, int month, int day, int h, int m, int s) {
        return QDateTime(QDate(year, month, day), QTime(h, m, s), Qt::UTC);
    };
    // The age is now - the birth day's first instant - (offset - 3600 * dst), the offsets as zdump -v gives them.
    // Almaty set its clocks back from 2024-03-01 00:00 +06 to 2024-02-29 23:00 +05, both standard time:
    // 17:59:59 UT = 23:59:59 +06, 18:00:00 UT = 23:00:00 +05, and +05 since. Born 2024-02-01, which began at
    // 2024-01-31 18:00 UT (+06). The editor reaches back 119 years.
    // 17:30 UT is 28 d 23:30 = 2,503,800 s after, - 21600. Death 2025-02-28 23:18:45 UT = 03-01 04:18:45 +05.
    QTest::newRow("Almaty, the first 23:30")
        << QByteArray("Asia/Almaty") << utc(2024, 2, 29, 17, 30, 0) << "2024-02-01"
        << "2,482,200"
        << "2025-03-01  04:18:45 AM" << QDate(1905, 2, 28) << QDate(2024, 2, 29) << "Thu Feb 29 23:30:00 2024";
    // 17:59:59 UT is 28 d 23:59:59 = 2,505,599 s after, - 21600. Death 2025-02-28 23:48:44 UT = 04:48:44 +05.
    QTest::newRow("Almaty, the first pass's last second")
        << QByteArray("Asia/Almaty") << utc(2024, 2, 29, 17, 59, 59) << "2024-02-01"
        << "2,483,999"
        << "2025-03-01  04:48:44 AM" << QDate(1905, 2, 28) << QDate(2024, 2, 29) << "Thu Feb 29 23:59:59 2024";
    // 18:00:00 UT is 29 d = 2,505,600 s after, - 18000. Death 2025-02-28 23:48:45 UT = 04:48:45 +05.
    QTest::newRow("Almaty, the second pass's first second")
        << QByteArray("Asia/Almaty") << utc(2024, 2, 29, 18, 0, 0) << "2024-02-01"
        << "2,487,600"
        << "2025-03-01  04:48:45 AM" << QDate(1905, 2, 28) << QDate(2024, 2, 29) << "Thu Feb 29 23:00:00 2024";
    // 18:30 UT is 29 d 00:30 = 2,507,400 s after, - 18000. Death 2025-03-01 00:18:45 UT = 05:18:45 +05.
    QTest::newRow("Almaty, the second 23:30")
        << QByteArray("Asia/Almaty") << utc(2024, 2, 29, 18, 30, 0) << "2024-02-01"
        << "2,489,400"
        << "2025-03-01  05:18:45 AM" << QDate(1905, 2, 28) << QDate(2024, 2, 29) << "Thu Feb 29 23:30:00 2024";
    // Berlin set its clocks back from 2024-10-27 03:00 CEST (+02, dst) to 02:00 CET (+01): 00:59:59 UT = 02:59:59
    // CEST, 01:00 UT = 02:00 CET. Born 2024-10-01, which began at 2024-09-30 22:00 UT (+02).
    // 00:30 UT is 26 d 02:30 = 2,255,400 s after, - (7200 - 3600). Death 2025-10-27 06:18:45 UT = 07:18:45 CET.
    QTest::newRow("Berlin, the first 02:30")
        << QByteArray("Europe/Berlin") << utc(2024, 10, 27, 0, 30, 0) << "2024-10-01"
        << "2,251,800"
        << "2025-10-27  07:18:45 AM" << QDate(1905, 10, 27) << QDate(2024, 10, 27) << "Sun Oct 27 02:30:00 2024";
    // 01:30 UT is 26 d 03:30 = 2,259,000 s after, - 3600. Death 2025-10-27 07:18:45 UT = 08:18:45 CET.
    QTest::newRow("Berlin, the second 02:30")
        << QByteArray("Europe/Berlin") << utc(2024, 10, 27, 1, 30, 0) << "2024-10-01"
        << "2,255,400"
        << "2025-10-27  08:18:45 AM" << QDate(1905, 10, 27) << QDate(2024, 10, 27) << "Sun Oct 27 02:30:00 2024";
    // A TZ naming no zone, which the C library reads as UTC.
    // 12:00 UT is 28 d 12:00 = 2,462,400 s after 2024-02-01 00:00 UT. Death 2025-02-28 17:48:45 UT.
    QTest::newRow("no such zone, read as UTC")
        << QByteArray("Nowhere/City") << utc(2024, 2, 29, 12, 0, 0) << "2024-02-01"
        << "2,462,400"
        << "2025-02-28  05:48:45 PM" << QDate(1905, 2, 28) << QDate(2024, 2, 29) << "Thu Feb 29 12:00:00 2024";
    // TZ may name a zone by its file's path, which Qt's zones do not know; the C library reads it as the named zone.
    QTest::newRow("Almaty by its file's path, the first 23:30")
        << QByteArray("/usr/share/zoneinfo/Asia/Almaty") << utc(2024, 2, 29, 17, 30, 0) << "2024-02-01"
        << "2,482,200"
        << "2025-03-01  04:18:45 AM" << QDate(1905, 2, 28) << QDate(2024, 2, 29) << "Thu Feb 29 23:30:00 2024";
    // Kwajalein went from -12 to +12 at 1993-08-21 12:00 UT, after 08-20 23:59:59: 08-21 never happened and began
    // with 08-22. 1993-08-21 12:00 UT to 2026-07-15 00:00 UT is 12,016 d = 1,038,139,200 s, - 43200. Death
    // 2027-07-15 05:48:45 UT = 17:48:45 +12.
    for (const QByteArray &zone :
         {QByteArray("Pacific/Kwajalein"), QByteArray("/usr/share/zoneinfo/Pacific/Kwajalein")})
        QTest::addRow("Kwajalein as %s, born on a day that never happened", zone.constData())
            << zone << utc(2026, 7, 15, 0, 0, 0) << "1993-08-21"
            << "1,038,096,000"
            << "2027-07-15  05:48:45 PM" << QDate(1907, 7, 15) << QDate(2026, 7, 15) << "Wed Jul 15 12:00:00 2026";
    // A POSIX rule, no zone file: born 2026-07-05 00:00 EDT (04:00 UT), now 16:00 UT, 10 d 12:00 later,
    // + 14400 + 3600. Death 2027-07-15 21:48:45 UT = 17:48:45 EDT.
    QTest::newRow("a POSIX rule, in summer time")
        << QByteArray("EST5EDT,M3.2.0,M11.1.0") << utc(2026, 7, 15, 16, 0, 0) << "2026-07-05"
        << "925,200"
        << "2027-07-15  05:48:45 PM" << QDate(1907, 7, 15) << QDate(2026, 7, 15) << "Wed Jul 15 12:00:00 2026";
    // Odd TZ values. POSIX's furthest offsets, 24:59:59 either way, cancel out of the age, 1995-10-29 00:00 UT to
    // 2024-02-29 02:00 UT = 894,247,200 s, once the day's first instant is found that far from its 00:00 UT. Death
    // 2025-02-28 07:48:45 UT. A file that is no zone reads as UTC.
    QTest::newRow("TZ a POSIX offset 24:59:59 ahead of UTC")
        << QByteArray("XXX-24:59:59") << utc(2024, 2, 29, 2, 0, 0) << "1995-10-29"
        << "894,247,200"
        << "2025-03-01  08:48:44 AM" << QDate(1905, 3, 1) << QDate(2024, 3, 1) << "Fri Mar 1 02:59:59 2024";
    QTest::newRow("TZ a POSIX offset 24:59:59 behind UTC")
        << QByteArray("XXX24:59:59") << utc(2024, 2, 29, 2, 0, 0) << "1995-10-29"
        << "894,247,200"
        << "2025-02-27  06:48:46 AM" << QDate(1905, 2, 28) << QDate(2024, 2, 28) << "Wed Feb 28 01:00:01 2024";
    QTest::newRow("TZ naming a file that is no zone")
        << QByteArray("/etc/passwd") << utc(2024, 2, 29, 2, 0, 0) << "1995-10-29"
        << "894,247,200"
        << "2025-02-28  07:48:45 AM" << QDate(1905, 2, 28) << QDate(2024, 2, 29) << "Thu Feb 29 02:00:00 2024";
}

void MainWindowTest::one_tick_shows_the_clock_instant_on_the_c_librarys_local_time()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, now);
    QFETCH(QString, birthday);
    QFETCH(QString, seconds);
    QFETCH(QString, dday);
    QFETCH(QDate, earliest);
    QFETCH(QDate, latest);
    QFETCH(QString, clock);
    const ZoneScope in_zone(zone);
    const Tick shown = tick_at(now, birthday);
    QCOMPARE(shown.age_seconds, seconds);
    QCOMPARE(shown.dday, dday);
    QCOMPARE(shown.earliest, earliest);
    QCOMPARE(shown.latest, latest);
    QCOMPARE(shown.debug, QStringLiteral("DEBUG: update_ui: now=") + clock);
}

namespace {

const QString _zone_files = QStringLiteral("/usr/share/zoneinfo/");

// What a window born 1995-10-29 shows at 2024-02-29 02:00 UT, where the clocks read it in these zones. St Johns
// began 1995-10-29 at 00:00 NDT (02:30 UT) and again at 00:00 NST: 02:30 UT to 2024-02-29 02:00 UT is 894,238,200
// s, + 12600 (NST, -03:30). Elsewhere the offsets at birth and now cancel: 1995-10-29 00:00 UT to now is 10,350 d
// 02:00 = 894,247,200 s. Death 2025-02-28 07:48:45 UT.
const QDateTime _parting_instant(QDate(2024, 2, 29), QTime(2, 0), Qt::UTC);
const QString _parting_birthday = QStringLiteral("1995-10-29");
const Tick _st_johns{"894,250,800", "2025-02-28  04:18:45 AM", QDate(1905, 2, 28), QDate(2024, 2, 28),
                     "DEBUG: update_ui: now=Wed Feb 28 22:30:00 2024"};
const Tick _tokyo{"894,247,200", "2025-02-28  04:48:45 PM", QDate(1905, 2, 28), QDate(2024, 2, 29),
                  "DEBUG: update_ui: now=Thu Feb 29 11:00:00 2024"};
const Tick _utc{"894,247,200", "2025-02-28  07:48:45 AM", QDate(1905, 2, 28), QDate(2024, 2, 29),
                "DEBUG: update_ui: now=Thu Feb 29 02:00:00 2024"};

void compare_ticks(const Tick &shown, const Tick &expected)
{
    QCOMPARE(shown.age_seconds, expected.age_seconds);
    QCOMPARE(shown.dday, expected.dday);
    QCOMPARE(shown.earliest, expected.earliest);
    QCOMPARE(shown.latest, expected.latest);
    QCOMPARE(shown.debug, expected.debug);
}

// Makes /etc/localtime a regular file copied from the zone's and renamed into place, as package tools do; an empty
// zone removes it.
bool put_localtime_copy(const QByteArray &zone)
{
    if (zone.isEmpty())
        return QFile::remove("/etc/localtime") || !QFileInfo::exists("/etc/localtime");
    QFile::remove("/etc/localtime.new");
    return QFile::copy(_zone_files + zone, "/etc/localtime.new") &&
           ::rename("/etc/localtime.new", "/etc/localtime") == 0;
}

// Replaces the symlink /etc/timezone with a regular file that names the zone.
bool put_timezone_file(const QByteArray &zone)
{
    QFile::remove("/etc/timezone");
    return write_file("/etc/timezone", zone + '\n');
}

// Runs the row in a child with an /etc of its own and TZ as the environment gives it; skips where that is not possible.
void run_row_with_own_etc(const QProcessEnvironment &environment)
{
    const QString problem = mount_namespace_problem();
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));
    const QString row = QStringLiteral("%1:%2").arg(QTest::currentTestFunction(), QTest::currentDataTag());
    const AloneRun child = run_test_alone_with_own_etc(row, environment);
    if (!child.skipped.isEmpty())
        QSKIP(qPrintable(child.skipped));
    QVERIFY2(child.passed, qPrintable(child.run.output + child.run.errors));
}

} // namespace

void MainWindowTest::the_window_reads_the_zone_the_c_library_reads_data()
{
    QTest::addColumn<bool>("tz_set");
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<QByteArray>("localtime"); // the zone /etc/localtime is a copy of; empty where there is none
    QTest::addColumn<Tick>("shown");
    // /etc/timezone names Berlin in every row, and Qt's system zone with it where TZ leaves Qt to /etc.
    QTest::newRow("TZ unset, /etc/localtime a copy of St Johns'")
        << false << QByteArray() << QByteArray("America/St_Johns") << _st_johns;
    QTest::newRow("TZ naming /etc/localtime")
        << true << QByteArray(":/etc/localtime") << QByteArray("America/St_Johns") << _st_johns;
    QTest::newRow("TZ unset, no /etc/localtime") << false << QByteArray() << QByteArray() << _utc;
    QTest::newRow("TZ empty") << true << QByteArray("") << QByteArray("America/St_Johns") << _utc;
    QTest::newRow("TZ a lone colon") << true << QByteArray(":") << QByteArray("America/St_Johns") << _utc;
    QTest::newRow("TZ naming no zone") << true << QByteArray("Nowhere/City") << QByteArray("America/St_Johns") << _utc;
}

void MainWindowTest::the_window_reads_the_zone_the_c_library_reads()
{
    QFETCH(bool, tz_set);
    QFETCH(QByteArray, tz);
    QFETCH(QByteArray, localtime);
    QFETCH(Tick, shown);
    if (!running_alone()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("TZ");
        if (tz_set)
            env.insert("TZ", QString::fromLatin1(tz));
        run_row_with_own_etc(env);
        return;
    }
    QVERIFY2(has_own_etc(), "not in a mount namespace with an /etc of its own: the system's is left alone");
    QVERIFY(put_localtime_copy(localtime));
    QVERIFY(put_timezone_file("Europe/Berlin"));
    if (!tz_set || tz.isEmpty() || tz == ":" || tz == ":/etc/localtime")
        QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Berlin")); // where Qt and the C library disagree
    compare_ticks(tick_at(_parting_instant, _parting_birthday), shown);
}

void MainWindowTest::a_zone_changed_while_running_shows_at_the_next_update_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("TZ set to another zone") << "TZ";
    QTest::newRow("TZ unset, a copy of another zone's file renamed over /etc/localtime") << "copy";
    QTest::newRow("TZ unset, /etc/localtime linked anew to another zone's file") << "link";
    QTest::newRow("TZ unset, another zone's file bound over /etc/localtime") << "bind";
}

void MainWindowTest::a_zone_changed_while_running_shows_at_the_next_update()
{
    QFETCH(QString, change);
    const QByteArray before("America/St_Johns"), after("Asia/Tokyo");
    if (change == QStringLiteral("TZ")) {
        // Set as a user's shell would, without the tzset() the zone scope makes.
        const EnvironmentScope in_zone("TZ", before);
        const std::unique_ptr<MainWindow> w = window_at(_parting_instant, _parting_birthday);
        compare_ticks(tick(*w), _st_johns);
        if (QTest::currentTestFailed())
            return;
        qputenv("TZ", after);
        compare_ticks(tick(*w), _tokyo);
        return;
    }
    if (!running_alone()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("TZ");
        run_row_with_own_etc(env);
        return;
    }
    QVERIFY2(has_own_etc(), "not in a mount namespace with an /etc of its own: the system's is left alone");
    QVERIFY(put_localtime_copy(before));
    const std::unique_ptr<MainWindow> w = window_at(_parting_instant, _parting_birthday);
    compare_ticks(tick(*w), _st_johns);
    if (QTest::currentTestFailed())
        return;
    const QString next_zone = _zone_files + QString::fromLatin1(after);
    if (change == QStringLiteral("copy")) {
        QVERIFY(put_localtime_copy(after));
    } else if (change == QStringLiteral("link")) {
        QFile::remove("/etc/localtime.new");
        QVERIFY(QFile::link(next_zone, "/etc/localtime.new") && ::rename("/etc/localtime.new", "/etc/localtime") == 0);
    } else {
        const ToolRun bound = run_to_end(QStringLiteral("mount"), {"--bind", next_zone, "/etc/localtime"});
        QVERIFY2(bound.finished && bound.exit_code == 0, qPrintable(bound.errors));
    }
    compare_ticks(tick(*w), _tokyo);
}

HOURWELL_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
