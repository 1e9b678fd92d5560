// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#include "app/Hourwell.h"
#include "app/MainWindow.h"
#include "app/placement.h"
#include "app/platform.h"
#include "app/settings_file.h"
#include "app/store_limits.h"
#include "commands/SimpleDialog.h"
#include "tests/testsupport.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QMessageBox>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace hourwell;
using namespace hourwell::test;

namespace {

// Reads one key through a default-constructed QSettings, so it sees whichever store
// use_fresh_store set up last; a key that is absent gives an invalid QVariant, whose toString() is
// empty.
QVariant stored(const QString &key)
{
    return QSettings().value(key);
}

// Fails the test instead of hanging when a modal box opens where none may. Its poll goes with it, so that it
// neither closes a box the next test expects nor writes to this once it is gone.
class NoModalExpected
{
public:
    // The callback records that a modal box came up and closes it at once, so the test runs on and
    // can check seen afterwards instead of waiting on the box.
    NoModalExpected()
        : poll(when_modal([this](QWidget *w) {
              seen = true;
              w->close();
          }))
    {
    }
    // Because poll is a QPointer, it reads as null once the poll object is destroyed elsewhere,
    // and deleting null does nothing.
    ~NoModalExpected() { delete poll; }
    // The callback captures this, so a copy or a moved-to object would leave the poll writing seen
    // into the first object and deleting the same poll twice.
    Q_DISABLE_COPY_MOVE(NoModalExpected)

    bool seen = false;

private:
    // QPointer clears itself when the object it points to is destroyed, which is what lets the
    // destructor delete it without a second deletion.
    QPointer<QObject> poll;
};

} // namespace

// Each private slot is a QTest test function, and each slot ending in _data fills the table of
// rows for the function of the same name, which then runs once per row.
class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls init before every test function and every data row, so a check of
    // recorded_exit_status() against -1 sees only what that row caused.
    void init() { reset_recorded_exit_status(); }
    void hand_edited_values_are_read_and_normalised_data();
    void hand_edited_values_are_read_and_normalised();
    void empty_store_gives_every_default();
    void position_off_every_screen_is_applied_unchanged();
    void size_beyond_the_screen_is_reduced_to_fit_it_data();
    void size_beyond_the_screen_is_reduced_to_fit_it();
    void rejected_font_string_keeps_the_default_font_data();
    void rejected_font_string_keeps_the_default_font();
    void stored_font_is_taken_up_to_its_limits_data();
    void stored_font_is_taken_up_to_its_limits();
    void immediate_write_stores_every_key_as_qt_reads_it();
    void write_held_off_by_a_lock_lands_soon_after_its_release_data();
    void write_held_off_by_a_lock_lands_soon_after_its_release();
    void retry_writes_what_is_shown_when_it_runs();
    void quit_while_another_process_writes_waits_for_it_and_lands();
    void quit_makes_one_bounded_try_at_the_write_of_what_is_shown_data();
    void quit_makes_one_bounded_try_at_the_write_of_what_is_shown();
    void write_to_a_path_that_may_not_be_written_is_not_tried_again();
    void corrupt_file_starts_with_defaults_and_is_normalised_data();
    void corrupt_file_starts_with_defaults_and_is_normalised();
    void two_delayed_writes_500_ms_apart_write_once_after_the_second();
    void delayed_then_immediate_write_writes_once();
    void typing_a_date_writes_once_after_the_last_key();
    void change_of_sex_updates_at_once_and_writes_a_second_later();
    void negative_delay_is_fatal_and_writes_nothing();
    void reset_answered_no_or_escape_changes_nothing_data();
    void reset_answered_no_or_escape_changes_nothing();
    void reset_answered_yes_restores_the_factory_defaults();
    void reset_with_defaults_in_place_fires_no_change_and_writes_once();
    void reset_stores_the_start_up_font_not_one_accepted_since();
    void stored_birth_date_survives_three_starts_in_any_zone_data();
    void stored_birth_date_survives_three_starts_in_any_zone();
};

// Each row puts one hand-edited value under one key, and normalised is the text the test expects
// the store to hold once a window has read it. Sex is matched only as the whole word in any case:
// "female" and "Female" give FEMALE, while "F", an empty text and "FEMALE " with its trailing
// blank all give MALE. Only an existing ISO date is taken as a birthday; any other form falls back
// to the default date.
void SettingsTest::hand_edited_values_are_read_and_normalised_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("normalised");
    QTest::newRow("female in small letters") << "General/Sex" << QVariant("female") << "FEMALE";
    QTest::newRow("Female capitalised") << "General/Sex" << QVariant("Female") << "FEMALE";
    QTest::newRow("F alone is male") << "General/Sex" << QVariant("F") << "MALE";
    QTest::newRow("empty sex is male") << "General/Sex" << QVariant("") << "MALE";
    QTest::newRow("FEMALE with a trailing blank is male") << "General/Sex" << QVariant("FEMALE ") << "MALE";
    QTest::newRow("birthday with points") << "General/Birthday" << QVariant("30.01.1960") << "1952-01-30";
    QTest::newRow("birthday that does not exist") << "General/Birthday" << QVariant("1990-02-30") << "1952-01-30";
    QTest::newRow("birthday as a number") << "General/Birthday" << QVariant(19900101) << "1952-01-30";
    QTest::newRow("good birthday") << "General/Birthday" << QVariant("1990-02-28") << "1990-02-28";
    QTest::newRow("empty PDF name is the home folder") << "General/PdfName" << QVariant("") << QDir::homePath();
    QTest::newRow("PDF name with blanks and quotes")
        << "General/PdfName" << QVariant("/tmp/my \"odd\" file.pdf") << "/tmp/my \"odd\" file.pdf";
    // Whatever version text the file held, the store holds "2.0" after the window has started.
    QTest::newRow("another layout version") << "General/SettingsFileVersion" << QVariant("1.0") << "2.0";
    QTest::newRow("ShowHelp not a bool") << "General/ShowHelp" << QVariant("maybe") << "true";
    QTest::newRow("ShowHelp false") << "General/ShowHelp" << QVariant(false) << "false";
    // The normalised text stays empty here because the test checks this key by size rather than as
    // text.
    QTest::newRow("size of the wrong type") << "MainWindow/Size" << QVariant("big") << "";
}

// The value is written before the window exists, so the constructor reads it as a hand edit would
// leave it. The guard is made before the window, so a box opened by the constructor is caught and
// closed rather than blocking the test.
void SettingsTest::hand_edited_values_are_read_and_normalised()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, normalised);
    use_fresh_store(QTest::currentDataTag());
    QSettings().setValue(key, value);
    NoModalExpected no_box;
    MainWindow w;
    // Only the widget that belongs to the row's key is compared; other keys are not set and so
    // keep their defaults.
    if (key == QStringLiteral("General/Sex")) {
        QCOMPARE(w.radioButtonFemale->isChecked(), normalised == QStringLiteral("FEMALE"));
        QCOMPARE(w.radioButtonMale->isChecked(), normalised == QStringLiteral("MALE"));
    }
    if (key == QStringLiteral("General/Birthday"))
        QCOMPARE(w.dateEditBirthdate->date(), QDate::fromString(normalised, Qt::ISODate));
    if (key == QStringLiteral("General/PdfName"))
        QCOMPARE(w.pdf_dir_and_file_name, normalised);
    if (key == QStringLiteral("MainWindow/Size")) {
        // QVariant reads the text as an invalid size; a window not yet shown takes that as 0 by 0.
        QCOMPARE(w.size(), QSize(0, 0));
        QCOMPARE(stored(key).toSize(), QSize(0, 0));
    } else {
        // Comparing the stored text shows that the constructor writes back what it read: for the
        // "Female" row, the female button is checked and the store holds "FEMALE".
        QCOMPARE(stored(key).toString(), normalised);
    }
    QVERIFY(!no_box.seen);
    // Reading a bad value must neither open a box nor record an exit, which would mean the program
    // chose to stop.
    QCOMPARE(recorded_exit_status(), -1);
}

// Nothing is written before the window starts, so each value comes from the defaults. The last two
// checks show that the constructor also writes the font and the layout version into the empty
// store.
void SettingsTest::empty_store_gives_every_default()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    QCOMPARE(w.pos(), QPoint(100, 100));
    QCOMPARE(w.size(), QSize(315, 385));
    QCOMPARE(w.show_first_help, true);
    QCOMPARE(w.dateEditBirthdate->date(), QDate(1952, 1, 30));
    QVERIFY(w.radioButtonMale->isChecked());
    QCOMPARE(w.pdf_dir_and_file_name, QDir::homePath());
    // At start-up no font has been accepted yet, so the window's font is the application's own.
    QCOMPARE(w.font, QApplication::font());
    QCOMPARE(stored("General/fontString").toString(), QApplication::font().toString());
    QCOMPARE(stored("General/SettingsFileVersion").toString(), QStringLiteral("2.0"));
}

// The position is neither moved onto a screen nor changed in the store; only the size is bounded
// by a screen, as the next test shows.
void SettingsTest::position_off_every_screen_is_applied_unchanged()
{
    use_fresh_store(QTest::currentTestFunction());
    QSettings().setValue("MainWindow/Position", QPoint(-5000, 9000));
    MainWindow w;
    QCOMPARE(w.pos(), QPoint(-5000, 9000));
    QCOMPARE(stored("MainWindow/Position").toPoint(), QPoint(-5000, 9000));
}

// Each row gives a stored position and size and the size the window must take. Width and height
// are bounded separately by the 800 by 800 area: 40000 by 300 becomes 800 by 300, and 500 by 801
// becomes 500 by 800.
void SettingsTest::size_beyond_the_screen_is_reduced_to_fit_it_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("applied");
    // The offscreen platform's one screen offers 800 by 800.
    QTest::newRow("smaller stands") << QPoint(10, 20) << QSize(500, 300) << QSize(500, 300);
    QTest::newRow("the whole screen stands") << QPoint(0, 0) << QSize(800, 800) << QSize(800, 800);
    QTest::newRow("too wide") << QPoint(10, 20) << QSize(40000, 300) << QSize(800, 300);
    QTest::newRow("a pixel too tall") << QPoint(10, 20) << QSize(500, 801) << QSize(500, 800);
    // Sizes close to the int limit still come out at 800 by 800.
    QTest::newRow("both far too large") << QPoint(100, 100) << QSize(2000000000, 2000000000) << QSize(800, 800);
    QTest::newRow("off every screen the primary one bounds it")
        << QPoint(-5000, 9000) << QSize(40000, 40000) << QSize(800, 800);
    // A negative stored size is not bounded here; the window is left at 0 by 0.
    QTest::newRow("negative is left to Qt") << QPoint(10, 20) << QSize(-500, -500) << QSize(0, 0);
}

void SettingsTest::size_beyond_the_screen_is_reduced_to_fit_it()
{
    QFETCH(QPoint, position);
    QFETCH(QSize, size);
    QFETCH(QSize, applied);
    // The expected sizes in the table hold only for an 800 by 800 available area, so the test
    // stops here first if the platform offers another.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
    use_fresh_store(QTest::currentDataTag());
    QSettings().setValue("MainWindow/Position", position);
    QSettings().setValue("MainWindow/Size", size);
    MainWindow w;
    QCOMPARE(w.size(), applied);
    QCOMPARE(w.pos(), position);
    // The bounded size is what the store holds afterwards, so the next start reads the reduced
    // size rather than the stored one.
    QCOMPARE(stored("MainWindow/Size").toSize(), applied);
    QCOMPARE(stored("MainWindow/Position").toPoint(), position);
}

// Each row holds a font text that the program must reject, and the QFont warning it causes, if
// any. An empty warning means the text parses as a font but lies beyond the limits shown in the
// next table, so no warning is expected.
void SettingsTest::rejected_font_string_keeps_the_default_font_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("warning");
    QTest::newRow("not a font description") << "Serif,12,x"
                                            << "QFont::fromString: Invalid description";
    QTest::newRow("size far beyond the font dialog's") << "Serif,1e308,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
                                                       << "";
    QTest::newRow("family far longer than a font's") << QString(5000, 'F') + ",12,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
                                                     << "";
    QTest::newRow("letter spacing far beyond any font's") << "Serif,12,-1,5,400,0,0,0,0,0,0,0,1e9,0,0,1"
                                                          << "";
}

void SettingsTest::rejected_font_string_keeps_the_default_font()
{
    QFETCH(QString, text);
    QFETCH(QString, warning);
    use_fresh_store(QTest::currentDataTag());
    QSettings().setValue("General/fontString", text);
    // QTest::ignoreMessage also fails the test when the warning never comes, so only rows whose
    // text QFont itself rejects may name one.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    // The window makes its font the application's, so the font to keep is the one from before.
    const QFont start_up = QApplication::font();
    // Window font, application font and stored text must all be the start-up font, so the rejected
    // text is replaced in the store as well.
    MainWindow w;
    QCOMPARE(w.font, start_up);
    QCOMPARE(QApplication::font(), start_up);
    QCOMPARE(stored("General/fontString").toString(), start_up.toString());
}

// The table tests font_from_store by itself. Its rows show the limits: a point size up to 1024,
// where 1024.5 is refused; a pixel size up to 1024; a family of up to 1024 characters; letter and
// word spacing within 1024 either side of zero; and no infinite or NaN values. qfont_warnings
// counts how many warnings QFont's own parser prints for one read of the text.
void SettingsTest::stored_font_is_taken_up_to_its_limits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("qfont_warnings");
    // Builds a description of sixteen comma-separated fields, where the family, point size and
    // pixel size come first and the rest stay fixed.
    const auto font_text = [](const QString &family, const QString &points, const QString &pixels) {
        return family + ',' + points + ',' + pixels + QStringLiteral(",5,400,0,0,0,0,0,0,0,0,0,0,1");
    };
    QTest::newRow("the font dialog's largest size") << font_text("Serif", "512", "-1") << true << 0;
    QTest::newRow("size at the limit") << font_text("Serif", "1024", "-1") << true << 0;
    QTest::newRow("size just beyond") << font_text("Serif", "1024.5", "-1") << false << 0;
    QTest::newRow("size 1e308") << font_text("Serif", "1e308", "-1") << false << 0;
    QTest::newRow("infinite size") << font_text("Serif", "inf", "-1") << false << 0;
    QTest::newRow("pixel size at the limit") << font_text("Serif", "-1", "1024") << true << 0;
    QTest::newRow("pixel size just beyond") << font_text("Serif", "-1", "1025") << false << 0;
    // QFont complains about the weight and the stretch before the pixel size rejects it.
    QTest::newRow("every field 99999") << QStringList(16, QStringLiteral("99999")).join(',') << false << 2;
    QTest::newRow("family at the limit") << font_text(QString(1024, 'F'), "12", "-1") << true << 0;
    QTest::newRow("family a character longer") << font_text(QString(1025, 'F'), "12", "-1") << false << 0;
    QTest::newRow("family of 20 MB") << font_text(QString(20'000'000, 'F'), "12", "-1") << false << 0;
    QTest::newRow("not a font description") << "Serif,12,x" << false << 1;
    // The spacing type (0 per cent, 1 pixels), the letter spacing and the word spacing.
    const auto spaced = [](const QString &type, const QString &letter, const QString &word) {
        return QStringLiteral("Serif,12,-1,5,400,0,0,0,0,0,0,") + type + ',' + letter + ',' + word +
               QStringLiteral(",0,1");
    };
    QTest::newRow("spacing at the limits") << spaced("1", "1024", "1024") << true << 0;
    QTest::newRow("spacing at the limits below zero") << spaced("1", "-1024", "-1024") << true << 0;
    QTest::newRow("letter spacing 1e9 per cent") << spaced("0", "1e9", "0") << false << 0;
    QTest::newRow("letter spacing 1e9 pixels") << spaced("1", "1e9", "0") << false << 0;
    QTest::newRow("word spacing 1e9") << spaced("0", "0", "1e9") << false << 0;
    QTest::newRow("letter spacing just beyond in per cent") << spaced("0", "1024.5", "0") << false << 0;
    QTest::newRow("letter spacing just below the limit in pixels") << spaced("1", "-1025", "0") << false << 0;
    QTest::newRow("word spacing just beyond") << spaced("1", "0", "1025") << false << 0;
    QTest::newRow("spacing not a number") << spaced("1", "nan", "nan") << false << 0;
}

// The result must be QFont's own reading of the text when the row is taken, and the fallback font
// otherwise.
void SettingsTest::stored_font_is_taken_up_to_its_limits()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QFETCH(int, qfont_warnings);
    // For the row with every field at 99999, qfont_warnings is 2, so four warnings are ignored.
    for (int i = 0; i < 2 * qfont_warnings; ++i) // once for the font read here, once inside the function
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^QFont::"));
    QFont described;
    const bool valid = described.fromString(text);
    // The fallback differs from every font in the table, so getting it back can only mean that the
    // text was refused.
    const QFont start_up(QStringLiteral("Monospace"), 13);
    const QFont font = font_from_store(text, start_up);
    QCOMPARE(font, taken ? described : start_up);
    // A text can be taken only when QFont's parser also accepts it.
    QVERIFY(!taken || valid);
}

// Sets every value the window stores, writes once without delay, and reads the file back to
// compare each key. It counts nine keys, the eight that the program writes and the foreign one,
// which must survive. It then checks that the write left nothing beside the file, in the temporary
// folder or in the runtime folder.
void SettingsTest::immediate_write_stores_every_key_as_qt_reads_it()
{
    const QString file = use_fresh_store(QTest::currentTestFunction());
    const QString folder = QFileInfo(file).path();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The listings are taken before anything is written, so that only the settings file may be
    // added to them.
    QStringList left_in_folder = entries_beneath(folder);
    const QStringList left_in_runtime = entries_beneath(runtime);
    QTemporaryDir temporary;
    // TMPDIR points at an empty folder for this scope, so any temporary file the write leaves
    // there shows up in the check near the end.
    const EnvironmentScope temporary_folder("TMPDIR", QFile::encodeName(temporary.path()));
    QSettings().setValue("Other/Kept", QStringList({"a", "list"})); // a key the program does not know stays
    MainWindow w;
    w.move(321, 123);
    w.resize(456, 654);
    w.show_first_help = false;
    w.dateEditBirthdate->setDate(QDate(2000, 2, 29));
    w.radioButtonFemale->setChecked(true);
    // The name holds quotes, a comma, a semicolon, an equals sign, a backslash, a non-ASCII letter
    // and a trailing blank, all of which the file format must escape so that reading it back gives
    // the same string.
    w.pdf_dir_and_file_name = QStringLiteral("/tmp/a \"quoted\", b;c=d \\ é ");
    w.font = QFont(QStringLiteral("DejaVu Serif"), 17);
    QSignalSpy writes(&w, &MainWindow::settings_written);
    // With no delay given, the write happens inside the call: the signal has fired once before any
    // event loop runs.
    w.write_settings();
    QCOMPARE(writes.count(), 1);
    const QVariantMap stored = read_back(file);
    QCOMPARE(stored.value("MainWindow/Position").toPoint(), QPoint(321, 123));
    QCOMPARE(stored.value("MainWindow/Size").toSize(), QSize(456, 654));
    QCOMPARE(stored.value("General/ShowHelp").toString(), QStringLiteral("false"));
    QCOMPARE(stored.value("General/SettingsFileVersion").toString(), QStringLiteral("2.0"));
    QCOMPARE(stored.value("General/Birthday").toString(), QStringLiteral("2000-02-29"));
    QCOMPARE(stored.value("General/Sex").toString(), QStringLiteral("FEMALE"));
    QCOMPARE(stored.value("General/PdfName").toString(), w.pdf_dir_and_file_name);
    QCOMPARE(stored.value("General/fontString").toString(), w.font.toString());
    QCOMPARE(stored.value("Other/Kept").toStringList(), QStringList({"a", "list"}));
    QCOMPARE(stored.size(), 9);
    // The program's own store has taken in the new file too.
    QCOMPARE(QSettings().value("General/PdfName").toString(), w.pdf_dir_and_file_name);
    // Nothing is left anywhere: no copy, new file or lock beside it, in the temporary folder or the runtime folder.
    left_in_folder << QFileInfo(file).fileName();
    left_in_folder.sort();
    QCOMPARE(entries_beneath(folder), left_in_folder);
    QCOMPARE(entries_beneath(temporary.path()), QStringList());
    QCOMPARE(entries_beneath(runtime), left_in_runtime);
}

namespace {

// The longest a settings write waits for another process's lock.
constexpr qint64 _lock_wait_ms = 1500;

// The longest time from now on in which the event loop ran none of its timers, measured by one of its own that fires
// every 10 ms: the longest the window could not be redrawn, whatever the phase of its once-a-second update.
class LongestStall
{
public:
    // A precise timer keeps its 10 ms interval, while a coarse timer may drift by a few per cent,
    // so the gaps measure the event loop and not the timer's slack.
    LongestStall()
    {
        beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&beat, &QTimer::timeout, &beat, [this] {
            const qint64 now = steady_msecs();
            // While the loop is free, each gap is about 10 ms; a call that blocks for 1500 ms
            // shows up as a gap of about 1500.
            longest_seen = std::max(longest_seen, now - last);
            last = now;
        });
        beat.start(10);
    }
    Q_DISABLE_COPY_MOVE(LongestStall)

    // Up to now, a stall that the timer has not yet seen end included.
    qint64 longest() const { return std::max(longest_seen, steady_msecs() - last); }

private:
    QTimer beat;
    // Starts at construction, so a stall before the first beat is counted from the moment the
    // object was made.
    qint64 last = steady_msecs();
    qint64 longest_seen = 0;
};

} // namespace

void SettingsTest::write_held_off_by_a_lock_lands_soon_after_its_release_data()
{
    // A hold of 5000 ms lets the lock go during the retries; with -1 the lock stays for the whole
    // test.
    QTest::addColumn<int>("hold_ms"); // -1: the lock never goes away
    QTest::newRow("held for 5 s") << 5000;
    QTest::newRow("never let go") << -1;
}

// A second process's lock holds the file while a changed birth date waits for its delayed write.
// The test expects the write to land within 2 s of the release, or never while the lock stays.
// Each try may block the window only for one wait on the lock.
void SettingsTest::write_held_off_by_a_lock_lands_soon_after_its_release()
{
    QFETCH(int, hold_ms);
    const QString file = use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    const QByteArray before = file_contents(file);
    // The constructor has already written the file, so these bytes are the full default file
    // against which the locked case is compared later.
    QVERIFY(before.contains("Birthday=1952-01-30"));
    qint64 landed_at = -1;
    // Both this time and other.released_at come from the steady clock, so the two can be
    // subtracted.
    connect(&w, &MainWindow::settings_written, &w, [&] { landed_at = steady_msecs(); });
    const LongestStall stall;
    const LockOfAnotherWriter other(file, hold_ms);
    QVERIFY(other.held);

    // A change a little after an update, and then nothing more: its write comes a second later and finds the file
    // locked.
    QSignalSpy ticks(w.update_ui_timer, &QTimer::timeout);
    // Waiting for a tick of the update timer puts the change 300 ms after an update, at a known
    // phase of the once-a-second cycle.
    QVERIFY(ticks.wait(2000));
    QTimer::singleShot(300, &w, [&] { w.dateEditBirthdate->setDate(QDate(1961, 4, 12)); });
    const auto landed = [&] { return read_back(file).value("General/Birthday").toString() == "1961-04-12"; };
    if (hold_ms >= 0) {
        // The deadline is the hold plus 4 s; for a hold of 5000 ms, that is 9000 ms.
        QVERIFY(wait_until(landed, hold_ms + 4000));
        QVERIFY(other.released_at >= 0 && landed_at >= other.released_at);
        QVERIFY2(landed_at - other.released_at <= 2000,
                 qPrintable(QStringLiteral("%1 ms after the release").arg(landed_at - other.released_at)));
    } else {
        // Seven seconds covers several retries; bytes equal to those from before show that no
        // retry wrote anything, even in part.
        QVERIFY(!wait_until(landed, 7000));
        QVERIFY(file_contents(file) == before);
    }
    // Each try holds up the window only for its wait for the lock, so the window goes on updating. Nothing else here
    // stops the event loop for long, so its longest stall is the longest try: a whole wait (to within the clock's
    // rounding), and beyond it no more than the second that load may add.
    const qint64 longest_stall = stall.longest();
    qInfo("longest time the window could not update: %lld ms", longest_stall);
    // With a wait of 1500 ms, the longest stall must lie between 1490 and 2500 ms.
    QVERIFY2(longest_stall >= _lock_wait_ms - 10, qPrintable(QString::number(longest_stall)));
    QVERIFY2(longest_stall <= _lock_wait_ms + 1000, qPrintable(QString::number(longest_stall)));
    if (hold_ms < 0) {
        // Quitting tries once more and gives up after a bounded wait.
        const qint64 quitting = steady_msecs();
        // With the lock still held, quitting must return within 2 s: one wait of 1500 ms plus a
        // margin, never a second wait.
        w.quit_app();
        QVERIFY2(steady_msecs() - quitting <= 2000, qPrintable(QString::number(steady_msecs() - quitting)));
        QVERIFY(file_contents(file) == before);
    }
}

// The retry must write the window as it is when the retry runs, not as it was when the first try
// failed. A move and a resize after the failed try ask for no write of their own, yet they must
// reach the file.
void SettingsTest::retry_writes_what_is_shown_when_it_runs()
{
    const QString file = use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    LockOfAnotherWriter other(file, -1);
    QVERIFY(other.held);
    // A new birth date, whose write finds the file locked; then the window is moved and resized, which asks for no
    // write of its own, and the other writer is done.
    w.dateEditBirthdate->setDate(QDate(1961, 4, 12));
    w.write_settings();
    // A failed write leaves the retry timer running; the test relies on it to bring the later
    // write.
    QVERIFY(w.settings_retry_timer && w.settings_retry_timer->isActive());
    w.move(321, 123);
    w.resize(456, 654);
    other.release();

    QSignalSpy writes(&w, &MainWindow::settings_written);
    // The wait allows the retry interval plus one second.
    QVERIFY(writes.wait(_settings_retry_milliseconds + 1000));
    const QVariantMap stored = read_back(file);
    QCOMPARE(stored.value("General/Birthday").toString(), QStringLiteral("1961-04-12"));
    QCOMPARE(stored.value("MainWindow/Position").toPoint(), QPoint(321, 123));
    QCOMPARE(stored.value("MainWindow/Size").toSize(), QSize(456, 654));
}

// The lock is held for 600 ms, less than the 1500 ms wait, so the write made on quitting waits for
// the release and then lands.
void SettingsTest::quit_while_another_process_writes_waits_for_it_and_lands()
{
    const QString file = use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    w.dateEditBirthdate->setDate(QDate(1961, 4, 12)); // its delayed write has not come yet
    const LockOfAnotherWriter other(file, 600);
    QVERIFY(other.held);
    w.quit_app();
    // released_at is already set when quit_app returns, so the quit waited for the other writer
    // instead of giving up.
    QVERIFY(other.released_at >= 0);
    QCOMPARE(read_back(file).value("General/Birthday").toString(), QStringLiteral("1961-04-12"));
}

void SettingsTest::quit_makes_one_bounded_try_at_the_write_of_what_is_shown_data()
{
    // With retry_due, a write has failed on the lock before the quit; with let_go, the lock is
    // released before the quit.
    QTest::addColumn<bool>("retry_due"); // a write before the quit found the file locked, and its retry has not come
    QTest::addColumn<bool>("let_go");    // the other writer lets go of the lock before the quit
    QTest::newRow("lock never let go") << false << false;
    QTest::newRow("lock never let go, a retry due") << true << false;
    QTest::newRow("lock let go while a retry is due") << true << true;
}

// The window and its help dialog are shown so that the test can check that quitting hides both.
// Quitting is called twice, as for a key press followed by the application's aboutToQuit, and the
// test expects one try in all.
void SettingsTest::quit_makes_one_bounded_try_at_the_write_of_what_is_shown()
{
    QFETCH(bool, retry_due);
    QFETCH(bool, let_go);
    const QString file = use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    w.show();
    w.help();
    QVERIFY(w.help_dialog->isVisible());
    LockOfAnotherWriter other(file, -1);
    QVERIFY(other.held);
    if (retry_due) {
        w.write_settings();
        QVERIFY(w.settings_retry_timer && w.settings_retry_timer->isActive());
    }
    if (let_go)
        other.release();
    w.dateEditBirthdate->setDate(QDate(1961, 4, 12)); // shown, its delayed write not yet come
    QSignalSpy writes(&w, &MainWindow::settings_written);

    const qint64 quitting = steady_msecs();
    w.quit_app(); // Ctrl+Q
    w.quit_app(); // the application's aboutToQuit
    const qint64 quit_ms = steady_msecs() - quitting;
    qInfo("the quit took %lld ms", quit_ms);
    // One try in all: a whole wait for a lock that stays, and never a second one.
    QVERIFY2(let_go || quit_ms >= _lock_wait_ms - 10, qPrintable(QString::number(quit_ms)));
    QVERIFY2(quit_ms <= _lock_wait_ms + 500, qPrintable(QString::number(quit_ms)));
    // The write signal fires only when the lock was let go; otherwise the file keeps the default
    // birth date.
    QCOMPARE(writes.count(), let_go ? 1 : 0);
    QCOMPARE(read_back(file).value("General/Birthday").toString(), let_go ? "1961-04-12" : "1952-01-30");
    QVERIFY(!w.isVisible());
    QVERIFY(!w.help_dialog->isVisible());
}

// A write that fails on the path itself, rather than on a lock, must not be retried.
void SettingsTest::write_to_a_path_that_may_not_be_written_is_not_tried_again()
{
    const QString file = use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    QSignalSpy writes(&w, &MainWindow::settings_written);
    // The settings path leads into a folder that is not there, until a moment after the write has given up.
    QTemporaryDir elsewhere;
    const QString missing = elsewhere.filePath(QStringLiteral("later"));
    // The settings file is replaced by a symbolic link into a folder that does not exist yet, so
    // the write fails on the path.
    QVERIFY(QFile::remove(file) && QFile::link(missing + QStringLiteral("/Hourwell.conf"), file));
    w.write_settings();
    QVERIFY(QDir().mkpath(missing));

    // Three seconds pass with the folder now present, and no file appears in it, so no retry ran.
    QVERIFY(!wait_until([&] { return QFile::exists(missing + QStringLiteral("/Hourwell.conf")); }, 3000));
    QCOMPARE(writes.count(), 0);
    // A direct write after the folder exists lands at once and fires the signal once.
    w.write_settings(); // the next write of a change lands
    QCOMPARE(writes.count(), 1);
    QCOMPARE(read_back(file).value("General/Birthday").toString(), QStringLiteral("1952-01-30"));
}

void SettingsTest::corrupt_file_starts_with_defaults_and_is_normalised_data()
{
    // Each row holds raw bytes that replace the settings file before the window starts.
    QTest::addColumn<QByteArray>("content");
    // The length is given, so the byte array keeps every byte, including the zero byte that would
    // otherwise end it.
    QTest::newRow("binary noise") << QByteArray("\x00\xff\xfe[[[\x01\x02=\n\x7f", 12);
    QTest::newRow("truncated group") << QByteArray("[%General]\nBirthday=1990-0");
    QTest::newRow("unclosed section") << QByteArray("[MainWindow\nPosition=@Point(1 2\n");
    QTest::newRow("keys without values") << QByteArray("[%General]\nSex\nBirthday\n=\n");
}

// Whatever the file holds, the window must start without a box, show a valid date and exactly one
// sex, and leave a normalised store.
void SettingsTest::corrupt_file_starts_with_defaults_and_is_normalised()
{
    QFETCH(QByteArray, content);
    const QString path = use_fresh_store(QTest::currentDataTag());
    // The folder is made first, so that open() for writing can succeed in a fresh store.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    NoModalExpected no_box;
    {
        // The window lives in its own scope, so it is gone before the store is read back.
        MainWindow w;
        QVERIFY(w.dateEditBirthdate->date().isValid());
        // Exactly one of the two buttons is checked.
        QVERIFY(w.radioButtonMale->isChecked() != w.radioButtonFemale->isChecked());
    }
    QVERIFY(!no_box.seen);
    QSettings store;
    QCOMPARE(store.value("General/SettingsFileVersion").toString(), QStringLiteral("2.0"));
    QVERIFY(QDate::fromString(store.value("General/Birthday").toString(), Qt::ISODate).isValid());
    QVERIFY(QStringList({"MALE", "FEMALE"}).contains(store.value("General/Sex").toString()));
}

// A second delayed write restarts the count-down, so one write comes about 1000 ms after the
// second call, about 1500 ms after the first.
void SettingsTest::two_delayed_writes_500_ms_apart_write_once_after_the_second()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    QSignalSpy writes(&w, &MainWindow::settings_written);
    w.write_settings(1000);
    QTest::qWait(500);
    QElapsedTimer since_second;
    since_second.start();
    w.write_settings(1000);
    QVERIFY(writes.wait(3000));
    // Not 500 ms after the second, as a count-down left running would give; a coarse timer may come 5 % early.
    QVERIFY2(since_second.elapsed() >= 940, qPrintable(QString::number(since_second.elapsed())));
    QCOMPARE(writes.count(), 1);
    // Once the write is done, no timer is left, and no further write comes in the next 1300 ms.
    QCOMPARE(w.settings_timer, nullptr);
    QVERIFY(!writes.wait(1300));
}

// An immediate write drops a pending delayed one: the timer exists after the delayed call and is
// gone after the immediate one, and no write follows in the 1500 ms that would cover the dropped
// delay.
void SettingsTest::delayed_then_immediate_write_writes_once()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    QSignalSpy writes(&w, &MainWindow::settings_written);
    w.write_settings(1000);
    QVERIFY(w.settings_timer);
    w.write_settings();
    QCOMPARE(writes.count(), 1);
    QCOMPARE(w.settings_timer, nullptr);
    QVERIFY(!writes.wait(1500));
}

// Five key presses change the date five times, and none of them writes at once; a single write
// follows after the last one.
void SettingsTest::typing_a_date_writes_once_after_the_last_key()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy changes(w.dateEditBirthdate, &QDateEdit::dateChanged);
    QSignalSpy writes(&w, &MainWindow::settings_written);
    w.dateEditBirthdate->setFocus();
    // The year section is selected, so each Up key moves the year by one: the default year plus
    // five gives 1957.
    w.dateEditBirthdate->setCurrentSection(QDateTimeEdit::YearSection);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(w.dateEditBirthdate, Qt::Key_Up);
    QCOMPARE(changes.count(), 5);
    QCOMPARE(w.dateEditBirthdate->date(), QDate(1957, 1, 30));
    QCOMPARE(writes.count(), 0);
    QVERIFY(writes.wait(3000));
    QCOMPARE(stored("General/Birthday").toString(), QStringLiteral("1957-01-30"));
    QVERIFY(!writes.wait(1300));
    QCOMPARE(writes.count(), 1);
}

// The sex field follows the radio button at once, while the store keeps MALE until the delayed
// write.
void SettingsTest::change_of_sex_updates_at_once_and_writes_a_second_later()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    QCOMPARE(w.sex, male);
    QSignalSpy writes(&w, &MainWindow::settings_written);
    w.radioButtonFemale->setChecked(true);
    QCOMPARE(w.sex, female);
    QCOMPARE(stored("General/Sex").toString(), QStringLiteral("MALE"));
    QVERIFY(writes.wait(3000));
    QCOMPARE(stored("General/Sex").toString(), QStringLiteral("FEMALE"));
    QCOMPARE(writes.count(), 1);
}

// A negative delay must show the internal error with the given value, record exit status 1, and
// neither write nor start a timer.
void SettingsTest::negative_delay_is_fatal_and_writes_nothing()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    QSignalSpy writes(&w, &MainWindow::settings_written);
    QString text;
    // The box is answered with Ok, and its text is captured for the check that follows.
    answer_message_box(QMessageBox::Ok, &text);
    w.write_settings(-1);
    QVERIFY2(text.contains("Hourwell.write_settings(): Internal error: ms_delay must<br>be 0 or positive, not -1."),
             qPrintable(text));
    QCOMPARE(recorded_exit_status(), 1);
    QCOMPARE(writes.count(), 0);
    QCOMPARE(w.settings_timer, nullptr);
}

// The question is answered once with No and once by pressing Escape.
void SettingsTest::reset_answered_no_or_escape_changes_nothing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("No") << false;
    QTest::newRow("Escape") << true;
}

// Declining the reset must leave the widgets, the store and the write count as they were.
void SettingsTest::reset_answered_no_or_escape_changes_nothing()
{
    QFETCH(bool, escape);
    use_fresh_store(QTest::currentDataTag());
    MainWindow w;
    w.radioButtonFemale->setChecked(true);
    w.dateEditBirthdate->setDate(QDate(1990, 5, 17));
    // This write puts FEMALE in the store, which the last check must still find after the reset is
    // declined.
    w.write_settings();
    QSignalSpy writes(&w, &MainWindow::settings_written);
    QString question;
    // Unlike in NoModalExpected, the poll that when_modal returns is not kept here.
    when_modal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // If the modal is not a message box, question stays empty and the comparison with the
        // expected question fails.
        question = box ? box->text() : QString();
        if (escape)
            QTest::keyClick(modal, Qt::Key_Escape);
        else if (box)
            box->button(QMessageBox::No)->click();
    });
    w.set_to_defaults();
    QCOMPARE(question, QStringLiteral("Do you want to change all Hourwell settings to their factory default values?"));
    QVERIFY(w.radioButtonFemale->isChecked());
    QCOMPARE(w.dateEditBirthdate->date(), QDate(1990, 5, 17));
    QCOMPARE(writes.count(), 0);
    QCOMPARE(stored("General/Sex").toString(), QStringLiteral("FEMALE"));
}

// Accepting the reset must restore every default, show the window centred on its screen, write
// exactly once, keep the same settings file, and leave no other file beside it.
void SettingsTest::reset_answered_yes_restores_the_factory_defaults()
{
    const QString file = use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    w.radioButtonFemale->setChecked(true);
    w.dateEditBirthdate->setDate(QDate(1990, 5, 17));
    w.pdf_dir_and_file_name = QStringLiteral("/tmp/old.pdf");
    w.show_first_help = false;
    w.move(300, 200);
    w.resize(500, 600);
    w.write_settings();
    // sync() flushes the store to disk, so the listing reflects the settings file as the write
    // left it.
    w.settings->sync();
    const QStringList files_before = QDir(QFileInfo(file).path()).entryList(QDir::Files);
    QSignalSpy writes(&w, &MainWindow::settings_written);
    answer_message_box(QMessageBox::Yes);
    w.set_to_defaults();
    QCOMPARE(w.dateEditBirthdate->date(), QDate(1952, 1, 30));
    QVERIFY(w.radioButtonMale->isChecked());
    // Shown, the window is never smaller than its layout allows.
    QCOMPARE(w.size(), QSize(315, 385).expandedTo(w.minimumSizeHint()));
    // The position is the one centred_position gives for the window's size in the available area
    // of its screen.
    QCOMPARE(w.pos(), centred_position(w.size(), w.screen()->availableGeometry()));
    QVERIFY(w.isVisible());
    QCOMPARE(w.pdf_dir_and_file_name, QDir::homePath());
    QCOMPARE(w.show_first_help, true);
    QCOMPARE(w.settings_timer, nullptr);
    QCOMPARE(writes.count(), 1);
    QCOMPARE(stored("General/ShowHelp").toBool(), true);
    QCOMPARE(stored("General/Birthday").toString(), QStringLiteral("1952-01-30"));
    QCOMPARE(stored("General/Sex").toString(), QStringLiteral("MALE"));
    QCOMPARE(stored("General/PdfName").toString(), QDir::homePath());
    QCOMPARE(stored("MainWindow/Size").toSize(), w.size());
    QCOMPARE(w.settings->fileName(), file);
    w.settings->sync();
    // Comparing the listings before and after shows that the reset added no file beside the
    // settings file.
    QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files), files_before);
    QVERIFY(!writes.wait(1300));
}

// When the widgets already hold the defaults, setting them again emits no dateChanged or toggled
// signal, yet the reset still writes once.
void SettingsTest::reset_with_defaults_in_place_fires_no_change_and_writes_once()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    QSignalSpy dates(w.dateEditBirthdate, &QDateEdit::dateChanged);
    QSignalSpy toggles(w.radioButtonMale, &QRadioButton::toggled);
    QSignalSpy writes(&w, &MainWindow::settings_written);
    answer_message_box(QMessageBox::Yes);
    w.set_to_defaults();
    QCOMPARE(dates.count(), 0);
    QCOMPARE(toggles.count(), 0);
    QCOMPARE(writes.count(), 1);
    QVERIFY(!writes.wait(1300));
}

// The reset must go back to the application's font from start-up, not to a font accepted since.
void SettingsTest::reset_stores_the_start_up_font_not_one_accepted_since()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    const QFont start_up = QApplication::font();
    QFont accepted = start_up;
    // A larger point size and italic make the accepted font differ from the start-up font.
    accepted.setPointSize(start_up.pointSize() + 9);
    accepted.setItalic(true);
    w.font = accepted; // as an accepted font dialog leaves it
    answer_message_box(QMessageBox::Yes);
    w.set_to_defaults();
    QCOMPARE(w.font, start_up);
    QCOMPARE(QApplication::font(), start_up);
    QCOMPARE(stored("General/fontString").toString(), start_up.toString());
}

// Every zone gets each date in the table. A skipped date is flagged only in the zone that the
// table pairs it with; in the other zones it is an ordinary row.
void SettingsTest::stored_birth_date_survives_three_starts_in_any_zone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("birthday");
    QTest::addColumn<bool>("midnight_skipped"); // in that zone, the clocks jumped from 23:59:59 to 01:00
    const QList<QByteArray> zones{"UTC",
                                  "Asia/Tokyo",
                                  "Europe/Berlin",
                                  "America/Los_Angeles",
                                  "America/Sao_Paulo",
                                  "America/Santiago",
                                  "America/Havana",
                                  "Asia/Tehran",
                                  "Australia/Lord_Howe",
                                  "Pacific/Chatham"};
    const QList<std::pair<QDate, QByteArray>> skipped{{QDate(1990, 10, 21), "America/Sao_Paulo"},
                                                      {QDate(1972, 10, 15), "America/Santiago"},
                                                      {QDate(2024, 3, 10), "America/Havana"},
                                                      {QDate(1980, 3, 21), "Asia/Tehran"}};
    // The clock of these tests reads 2026-07-15 12:00, so the oldest date the editor allows is 1908-07-15.
    const QList<QDate> others{QDate(2000, 2, 29), QDate(1908, 7, 15), QDate(1952, 1, 30), QDate(2026, 7, 15)};
    // Each zone gets four skipped and four other dates, so ten zones give 80 rows.
    for (const QByteArray &zone : zones) {
        for (const auto &[date, where] : skipped)
            QTest::addRow("%s %s", zone.constData(), qPrintable(date.toString(Qt::ISODate)))
                << zone << date << (zone == where);
        for (const QDate &date : others)
            QTest::addRow("%s %s", zone.constData(), qPrintable(date.toString(Qt::ISODate))) << zone << date << false;
    }
}

// The stored birth date must show and stay unchanged through three starts in each zone, including
// zones where its midnight does not exist.
void SettingsTest::stored_birth_date_survives_three_starts_in_any_zone()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, birthday);
    QFETCH(bool, midnight_skipped);
    const ZoneScope in_zone(zone);
    fix_clock(QDate(2026, 7, 15), QTime(12, 0));
    // The check fails if the row's flag disagrees with the zone's rules for that midnight.
    QCOMPARE(QDateTime(birthday, QTime(0, 0)).isValid(), !midnight_skipped);
    use_fresh_store(QTest::currentTestFunction());
    {
        // The store lives in its own scope, so it is destroyed, and its values written out, before
        // the first window starts.
        QSettings store;
        store.setValue("General/Birthday", birthday.toString(Qt::ISODate));
        store.setValue("General/ShowHelp", false);
    }
    NoModalExpected no_box;
    for (int start = 1; start <= 3; ++start) {
        MainWindow w;
        QCOMPARE(w.dateEditBirthdate->date(), birthday);
        // No delayed write was started, so the window left the stored date as it was.
        QCOMPARE(w.settings_timer, nullptr); // the date was not moved into the editor's range
        w.settings->sync();
        QCOMPARE(stored("General/Birthday").toString(), birthday.toString(Qt::ISODate));
    }
    QVERIFY(!no_box.seen);
    // This runs only when every check above has passed, since a failed QCOMPARE returns from the
    // function first.
    set_clock({});
}

HOURWELL_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
