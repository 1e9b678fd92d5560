// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// A new user's first two runs of the real program in an X server, driven by keys as a person would.
#include "app/Hourwell.h"
#include "tests/testsupport.h"

#include <QFile>
#include <QImage>
#include <QSettings>

using namespace hourwell;
using namespace hourwell::test;

namespace {

bool images_differ(const QImage &a, const QImage &b)
{
    return !a.isNull() && !b.isNull() && a != b;
}

} // namespace

class FirstRunTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { HOURWELL_REQUIRE_X_SERVER_AND_BINARY(); }
    void first_start_centres_shows_help_and_the_second_restores_the_state();
    void restarts_keep_the_stored_birth_date_and_sex();
};

void FirstRunTest::first_start_centres_shows_help_and_the_second_restores_the_state()
{
    QTemporaryDir home;
    const QString settings = child_settings_file(home.path());
    Geometry placed;
    {
        Program first(home.path());
        const QString wid = wait_for_window("Hourwell v7.8");
        QVERIFY2(!wid.isEmpty(), "the main window did not appear");
        const QString help = wait_for_window("Hourwell Help");
        QVERIFY2(!help.isEmpty(), "the first start opens the help by itself");
        QVERIFY(wait_for_stored(settings, "ShowHelp=false"));
        screenshot("first-run");

        placed = geometry_of(wid);
        QCOMPARE(placed.x, (1440 - placed.width) / 2);
        QCOMPARE(placed.y, (900 - placed.height) / 2);
        const Geometry beside = geometry_of(help);
        QCOMPARE(beside.x, placed.x + placed.width + 1);

        const QImage before = window_image(wid);
        // A tick of the clock; a slow (sanitizer) build may take a little longer to show it.
        QVERIFY2(wait_until([&] { return images_differ(before, window_image(wid)); }, 3500),
                 "the values are redrawn every second");

        // Tab reaches the year of the birth date and typing replaces it; back through the year section to the
        // checked sex button, then Female.
        press_keys(wid, {"Tab", "1", "9", "9", "0", "shift+Tab", "shift+Tab", "Up", "space"});
        QVERIFY(wait_for_stored(settings, "Birthday=1990-01-30"));
        QVERIFY(wait_for_stored(settings, "Sex=FEMALE"));
        screenshot("first-run-female-1990");

        press_keys(wid, {"ctrl+q"});
        QVERIFY(ended(first.process));
        QCOMPARE(first.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.process.exitCode(), 0);
    }
    QVERIFY2(!QFile::exists(home.filePath("Hourwell.log")), "a run without errors leaves no log");
    {
        QSettings stored(settings, QSettings::IniFormat);
        QCOMPARE(stored.value("MainWindow/Position").toPoint(), QPoint(placed.x, placed.y));
        QCOMPARE(stored.value("General/Sex").toString(), QStringLiteral("FEMALE"));
    }

    Program second(home.path());
    const QString wid = wait_for_window("Hourwell v7.8");
    QVERIFY(!wid.isEmpty());
    const Geometry again = geometry_of(wid);
    QCOMPARE(QPoint(again.x, again.y), QPoint(placed.x, placed.y));
    QCOMPARE(QSize(again.width, again.height), QSize(placed.width, placed.height));
    QVERIFY2(wait_for_window("Hourwell Help", 1500).isEmpty(), "the help opens by itself only once");
    screenshot("second-run");
    press_keys(wid, {"ctrl+q"});
    QVERIFY(ended(second.process));
    QCOMPARE(second.process.exitCode(), 0);
}

void FirstRunTest::restarts_keep_the_stored_birth_date_and_sex()
{
    // Where the clocks jumped at midnight in Sao Paulo; a day earlier east of UTC, if anything goes wrong.
    const QString birthday = QStringLiteral("1990-10-21");
    QTemporaryDir home;
    const QString settings = child_settings_file(home.path());
    for (int start = 1; start <= 3; ++start) {
        {
            QSettings preset(settings, QSettings::IniFormat);
            if (start == 1) {
                preset.setValue("General/Birthday", birthday);
                preset.setValue("General/Sex", "FEMALE");
                preset.setValue("General/ShowHelp", false);
            }
            preset.setValue("General/SettingsFileVersion", "1.0"); // the start-up write makes it 2.0 again
        }
        Program program(home.path());
        const QString wid = wait_for_window("Hourwell v7.8");
        QVERIFY2(!wid.isEmpty(), "the main window did not appear");
        QVERIFY2(wait_for_stored(settings, "SettingsFileVersion=2.0"), "the start stores what it read");
        QCOMPARE(QSettings(settings, QSettings::IniFormat).value("General/Birthday").toString(), birthday);
        press_keys(wid, {"ctrl+q"});
        QVERIFY(ended(program.process));
        QCOMPARE(program.process.exitCode(), 0);
        const QSettings stored(settings, QSettings::IniFormat);
        QCOMPARE(stored.value("General/Birthday").toString(), birthday);
        QCOMPARE(stored.value("General/Sex").toString(), QStringLiteral("FEMALE"));
    }
}

HOURWELL_TEST_MAIN(FirstRunTest)
#include "e2e_first_run.moc"
