// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// Settings files left by a crash, a bad edit or a stray program: the real program in an X server stays lean,
// goes on updating once a second, quits on Ctrl+Q and stores a bounded value in place of the hostile one. A lock
// that another writer never releases delays Ctrl+Q by one lock wait only.
#include "app/Hourwell.h"
#include "tests/testsupport.h"

#include <QFile>
#include <QSettings>

using namespace hourwell;
using namespace hourwell::test;

namespace {

// Above what the program holds at its peak with 20 MB of store to read (about 130 MB, 190 MB under the sanitizers;
// 80 MB with sizes alone), and far below what a window of a hostile size takes (over 1 GB).
constexpr qint64 _memory_limit_kib = 300 * 1024;

// The once-a-second updates begun so far, from what a program in DEBUG mode wrote on standard error.
int updates_in(const QString &errors_file)
{
    QFile f(errors_file);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("DEBUG: update_ui: now=")) : 0;
}

// A store as a user's would be after the first run, with the row's lines added to its two groups.
QByteArray store_text(const QByteArray &main_window, const QByteArray &general)
{
    return "[MainWindow]\nPosition=@Point(100 100)\n" + main_window +
           "\n[%General]\nShowHelp=false\nBirthday=1990-05-17\nSex=MALE\nSettingsFileVersion=2.0\n" + general;
}

QByteArray font_line(const QByteArray &font_text)
{
    return "fontString=\"" + font_text + "\"\n";
}

} // namespace

class HostileStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { HOURWELL_REQUIRE_X_SERVER_AND_BINARY(); }
    void hostile_store_runs_lean_updates_quits_and_stores_a_bounded_value_data();
    void hostile_store_runs_lean_updates_quits_and_stores_a_bounded_value();
    void lock_never_let_go_holds_up_the_quit_for_one_wait();
};

void HostileStoreTest::hostile_store_runs_lean_updates_quits_and_stores_a_bounded_value_data()
{
    QTest::addColumn<QByteArray>("main_window");
    QTest::addColumn<QByteArray>("general");
    QTest::addColumn<QSize>("size"); // the size stored after; invalid: the size the window was shown at
    // The X server's screen is 1440 by 900, all of it available without a window manager.
    QTest::newRow("size 40000 by 40000") << QByteArray("Size=@Size(40000 40000)\n") << QByteArray() << QSize(1440, 900);
    QTest::newRow("size 2000000000 by 2000000000")
        << QByteArray("Size=@Size(2000000000 2000000000)\n") << QByteArray() << QSize(1440, 900);
    QTest::newRow("negative size") << QByteArray("Size=@Size(-500 -500)\n") << QByteArray() << QSize();
    QTest::newRow("every font field 99999")
        << QByteArray() << font_line(QByteArrayList(16, "99999").join(',')) << QSize();
    QTest::newRow("font family of 20 MB")
        << QByteArray() << font_line(QByteArray(20'000'000, 'F') + ",12,-1,5,400,0,0,0,0,0,0,0,0,0,0,1") << QSize();
    QTest::newRow("letter spacing 1e9 per cent")
        << QByteArray() << font_line("DejaVu Sans,12,-1,5,400,0,0,0,0,0,0,0,1e9,0,0,1") << QSize();
    QTest::newRow("word spacing 1e9") << QByteArray() << font_line("DejaVu Sans,12,-1,5,400,0,0,0,0,0,0,1,0,1e9,0,1")
                                      << QSize();
    QTest::newRow("font size 1e308") << QByteArray() << font_line("DejaVu Sans,1e308,-1,5,400,0,0,0,0,0,0,0,0,0,0,1")
                                     << QSize();
}

void HostileStoreTest::hostile_store_runs_lean_updates_quits_and_stores_a_bounded_value()
{
    QFETCH(QByteArray, main_window);
    QFETCH(QByteArray, general);
    QFETCH(QSize, size);
    QTemporaryDir home;
    const QString file = child_settings_file(home.path());
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    {
        QFile store(file);
        QVERIFY(store.open(QIODevice::WriteOnly));
        QVERIFY(store.write(store_text(main_window, general)) > 0);
    }
    const QString errors = home.filePath("stderr.txt");
    Program program(home.path(), {}, {"DEBUG"}, errors);
    const QString wid = wait_for_window("Hourwell v7.8");
    QVERIFY2(!wid.isEmpty(), "the main window did not appear");

    const int seen = updates_in(errors);
    const bool updating = wait_until([&] { return updates_in(errors) >= seen + 2; }, 5000);
    const qint64 peak_kib = resident_kib(program.process.processId(), "VmHWM");
    qInfo("peak resident memory %lld KiB", peak_kib);
    QVERIFY2(updating, "no longer updated once a second");
    QVERIFY(peak_kib > 0);
    QVERIFY2(peak_kib < _memory_limit_kib, qPrintable(QString::number(peak_kib)));
    const Geometry shown = geometry_of(wid);

    QVERIFY(press_keys(wid, {"ctrl+q"}));
    QVERIFY2(ended(program.process), "Ctrl+Q did not end the program");
    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process.exitCode(), 0);

    const QSettings stored(file, QSettings::IniFormat);
    const QSize stored_size = stored.value("MainWindow/Size").toSize();
    QCOMPARE(stored_size, QSize(shown.width, shown.height));
    QVERIFY(stored_size.width() > 0 && stored_size.width() <= 1440);
    QVERIFY(stored_size.height() > 0 && stored_size.height() <= 900);
    if (size.isValid())
        QCOMPARE(stored_size, size);
    // Every hostile font is rejected, so the program started with its own font and stored that.
    QCOMPARE(stored.value("General/fontString").toString(), QApplication::font().toString());
    QVERIFY2(!QFile::exists(home.filePath("Hourwell.log")), "nothing was reported");
}

void HostileStoreTest::lock_never_let_go_holds_up_the_quit_for_one_wait()
{
    QTemporaryDir home;
    const QString file = child_settings_file(home.path());
    write_returning_user_settings(file);
    Program program(home.path());
    const QString wid = wait_for_window("Hourwell v7.8");
    QVERIFY2(!wid.isEmpty(), "the main window did not appear");
    QVERIFY2(wait_for_stored(file, "SettingsFileVersion=2.0"), "the start-up write did not land");
    QVERIFY(wait_until([&] { return !QFile::exists(file + ".lock"); }));
    const QByteArray before = file_contents(file);
    // Held by this test's process: to the program, another process writing the file.
    const LockOfAnotherWriter other(file, -1);
    QVERIFY(other.held);

    const qint64 quitting = steady_msecs();
    QVERIFY(press_keys(wid, {"ctrl+q"}));
    QVERIFY2(ended(program.process), "Ctrl+Q did not end the program");
    const qint64 quit_ms = steady_msecs() - quitting;
    qInfo("Ctrl+Q to the program's end: %lld ms", quit_ms);
    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process.exitCode(), 0);
    // The quit waited once for the lock (1.5 s), and not twice, which alone would take 3 s.
    QVERIFY2(quit_ms >= 1500 && quit_ms < 3000, qPrintable(QString::number(quit_ms)));
    QVERIFY(file_contents(file) == before);
    QVERIFY2(!QFile::exists(home.filePath("Hourwell.log")), "nothing was reported");
}

HOURWELL_TEST_MAIN(HostileStoreTest)
#include "e2e_hostile_store.moc"
