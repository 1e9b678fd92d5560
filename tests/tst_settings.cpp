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

QVariant stored(const QString &key)
{
    return QSettings().value(key);
}

// Fails the test instead of hanging when a modal box opens where none may. Its poll goes with it, so that it
// neither closes a box the next test expects nor writes to this once it is gone.
class NoModalExpected
{
public:
    NoModalExpected()
        : poll(when_modal([this](QWidget *w) {
              seen = true;
              w->close();
          }))
    {
    }
    ~NoModalExpected() { delete poll; }
    Q_DISABLE_COPY_MOVE(NoModalExpected)

    bool seen = false;

private:
    QPointer<QObject> poll;
};

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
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
    void writes_in_quick_succession_are_each_read_back();
    void unknown_keys_of_any_form_are_kept_as_qt_keeps_them_data();
    void unknown_keys_of_any_form_are_kept_as_qt_keeps_them();
    void write_on_a_filling_disk_leaves_the_old_file_whole_data();
    void write_on_a_filling_disk_leaves_the_old_file_whole();
    void check_takes_only_all_of_qts_text_data();
    void check_takes_only_all_of_qts_text();
    void write_on_a_disk_another_program_fills_never_leaves_a_cut_value();
    void failed_write_leaves_nothing_beside_the_old_file();
    void write_after_one_that_failed_elsewhere_takes_nothing_from_it();
    void long_settings_paths_are_written_wherever_qt_writes_them_data();
    void long_settings_paths_are_written_wherever_qt_writes_them();
    void write_on_a_fat_disk_lands_whole_and_again_within_two_seconds();
    void write_of_a_file_with_all_the_names_it_may_have_keeps_its_permissions();
    void write_cut_off_by_a_full_disk_leaves_the_old_file_whole_data();
    void write_cut_off_by_a_full_disk_leaves_the_old_file_whole();
    void write_lands_in_the_regular_file_the_kernel_opens_data();
    void write_lands_in_the_regular_file_the_kernel_opens();
    void write_after_one_cut_short_leaves_only_the_settings_file_data();
    void write_after_one_cut_short_leaves_only_the_settings_file();
    void what_is_no_file_at_the_new_files_names_never_stops_a_write_data();
    void what_is_no_file_at_the_new_files_names_never_stops_a_write();
    void write_keeps_the_permissions_and_owner_of_the_file_data();
    void write_keeps_the_permissions_and_owner_of_the_file();
    void write_held_off_by_a_lock_lands_soon_after_its_release_data();
    void write_held_off_by_a_lock_lands_soon_after_its_release();
    void retry_writes_what_is_shown_when_it_runs();
    void quit_while_another_process_writes_waits_for_it_and_lands();
    void quit_makes_one_bounded_try_at_the_write_of_what_is_shown_data();
    void quit_makes_one_bounded_try_at_the_write_of_what_is_shown();
    void write_to_a_path_that_may_not_be_written_is_not_tried_again();
    void repeated_writes_of_a_store_with_a_long_value_keep_the_memory_of_the_first();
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
    QTest::newRow("another layout version") << "General/SettingsFileVersion" << QVariant("1.0") << "2.0";
    QTest::newRow("ShowHelp not a bool") << "General/ShowHelp" << QVariant("maybe") << "true";
    QTest::newRow("ShowHelp false") << "General/ShowHelp" << QVariant(false) << "false";
    QTest::newRow("size of the wrong type") << "MainWindow/Size" << QVariant("big") << "";
}

void SettingsTest::hand_edited_values_are_read_and_normalised()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, normalised);
    use_fresh_store(QTest::currentDataTag());
    QSettings().setValue(key, value);
    NoModalExpected no_box;
    MainWindow w;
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
        QCOMPARE(stored(key).toString(), normalised);
    }
    QVERIFY(!no_box.seen);
    QCOMPARE(recorded_exit_status(), -1);
}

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
    QCOMPARE(w.font, QApplication::font());
    QCOMPARE(stored("General/fontString").toString(), QApplication::font().toString());
    QCOMPARE(stored("General/SettingsFileVersion").toString(), QStringLiteral("2.0"));
}

void SettingsTest::position_off_every_screen_is_applied_unchanged()
{
    use_fresh_store(QTest::currentTestFunction());
    QSettings().setValue("MainWindow/Position", QPoint(-5000, 9000));
    MainWindow w;
    QCOMPARE(w.pos(), QPoint(-5000, 9000));
    QCOMPARE(stored("MainWindow/Position").toPoint(), QPoint(-5000, 9000));
}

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
    QTest::newRow("both far too large") << QPoint(100, 100) << QSize(2000000000, 2000000000) << QSize(800, 800);
    QTest::newRow("off every screen the primary one bounds it")
        << QPoint(-5000, 9000) << QSize(40000, 40000) << QSize(800, 800);
    QTest::newRow("negative is left to Qt") << QPoint(10, 20) << QSize(-500, -500) << QSize(0, 0);
}

void SettingsTest::size_beyond_the_screen_is_reduced_to_fit_it()
{
    QFETCH(QPoint, position);
    QFETCH(QSize, size);
    QFETCH(QSize, applied);
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
    use_fresh_store(QTest::currentDataTag());
    QSettings().setValue("MainWindow/Position", position);
    QSettings().setValue("MainWindow/Size", size);
    MainWindow w;
    QCOMPARE(w.size(), applied);
    QCOMPARE(w.pos(), position);
    QCOMPARE(stored("MainWindow/Size").toSize(), applied);
    QCOMPARE(stored("MainWindow/Position").toPoint(), position);
}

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
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    // The window makes its font the application's, so the font to keep is the one from before.
    const QFont start_up = QApplication::font();
    MainWindow w;
    QCOMPARE(w.font, start_up);
    QCOMPARE(QApplication::font(), start_up);
    QCOMPARE(stored("General/fontString").toString(), start_up.toString());
}

void SettingsTest::stored_font_is_taken_up_to_its_limits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("qfont_warnings");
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

void SettingsTest::stored_font_is_taken_up_to_its_limits()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QFETCH(int, qfont_warnings);
    for (int i = 0; i < 2 * qfont_warnings; ++i) // once for the font read here, once inside the function
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^QFont::"));
    QFont described;
    const bool valid = described.fromString(text);
    const QFont start_up(QStringLiteral("Monospace"), 13);
    const QFont font = font_from_store(text, start_up);
    QCOMPARE(font, taken ? described : start_up);
    QVERIFY(!taken || valid);
}

// The text of a symbolic link as it lies on the disk, not made absolute.
QByteArray link_text(const QString &link)
{
    char text[4096];
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), text, sizeof text);
    return length < 0 ? QByteArray() : QByteArray(text, length);
}

const QByteArray _small_store = "[%General]\nBirthday=1990-05-17\nSex=MALE\n";

// The lock file a process leaves when it is killed while it holds Qt's lock: Qt's own text, with the number of a
// process that has ended.
// Qt's own text of a lock at lock_name with one line put in its place: the process's number (0), its name (1) or
// its machine's (2).
bool leave_lock_with(const QString &lock_name, int line, const QByteArray &value)
{
    QByteArray text;
    {
        QLockFile lock(lock_name);
        if (!lock.tryLock())
            return false;
        text = file_contents(lock_name);
    }
    QList<QByteArray> lines = text.split('\n');
    if (lines.size() <= line)
        return false;
    lines[line] = value;
    return write_file(lock_name, lines.join('\n'));
}

bool leave_lock_of_an_ended_process(const QString &lock_name)
{
    QProcess ended;
    ended.start(QStringLiteral("true"));
    if (!ended.waitForStarted())
        return false;
    const QByteArray pid = QByteArray::number(ended.processId());
    ended.waitForFinished();
    return leave_lock_with(lock_name, 0, pid);
}

// The lock file a process of another machine leaves, which Qt cannot tell from one still held.
bool leave_lock_of_another_machine(const QString &lock_name)
{
    return leave_lock_with(lock_name, 2, "another-machine");
}

void SettingsTest::immediate_write_stores_every_key_as_qt_reads_it()
{
    const QString file = use_fresh_store(QTest::currentTestFunction());
    const QString folder = QFileInfo(file).path();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QStringList left_in_folder = entries_beneath(folder);
    const QStringList left_in_runtime = entries_beneath(runtime);
    QTemporaryDir temporary;
    const EnvironmentScope temporary_folder("TMPDIR", QFile::encodeName(temporary.path()));
    QSettings().setValue("Other/Kept", QStringList({"a", "list"})); // a key the program does not know stays
    MainWindow w;
    w.move(321, 123);
    w.resize(456, 654);
    w.show_first_help = false;
    w.dateEditBirthdate->setDate(QDate(2000, 2, 29));
    w.radioButtonFemale->setChecked(true);
    w.pdf_dir_and_file_name = QStringLiteral("/tmp/a \"quoted\", b;c=d \\ é ");
    w.font = QFont(QStringLiteral("DejaVu Serif"), 17);
    QSignalSpy writes(&w, &MainWindow::settings_written);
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

void SettingsTest::writes_in_quick_succession_are_each_read_back()
{
    // A disk in memory, where a write takes less time than the clock that stamps files needs to move on.
    SmallDisk disk(256);
    if (!disk.mounted)
        QSKIP(qPrintable(disk.problem));
    const QString file = disk.dir.filePath(QStringLiteral("Hourwell.conf"));
    QSettings view(file, QSettings::IniFormat);
    for (int i = 0; i < 50; ++i) {
        const QPoint where(100 + 100 * (i % 2), 100); // files of one size
        QCOMPARE(replace_settings_file(file, {{"MainWindow/Position", where}}), SettingsWrite::Written);
        view.sync();
        QCOMPARE(view.value("MainWindow/Position").toPoint(), where);
    }
}

namespace {

// What Qt's own write makes of a settings file that held fixture, once it has stored Sex=FEMALE.
QByteArray text_of_qt_write(const QByteArray &fixture)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("by-qt.conf"));
    if (!write_file(file, fixture))
        return {};
    {
        QSettings qt_write(file, QSettings::IniFormat);
        qt_write.setValue("General/Sex", "FEMALE");
    }
    return file_contents(file);
}

} // namespace

void SettingsTest::unknown_keys_of_any_form_are_kept_as_qt_keeps_them_data()
{
    // Lines a hand edit or another program may leave, some under names Qt cannot look up again.
    QTest::addColumn<QByteArray>("lines");
    QTest::newRow("two backslashes in a key") << QByteArray("[Odd]\na\\\\b=kept\n");
    QTest::newRow("a key that ends in two backslashes") << QByteArray("[Odd]\nk\\\\=kept\n");
    QTest::newRow("an empty key") << QByteArray("[Odd]\n=kept\n");
    QTest::newRow("a doubled slash") << QByteArray("[Odd]\na//b=kept\n");
    QTest::newRow("a leading slash") << QByteArray("[Odd]\n/lead=kept\n");
    QTest::newRow("a trailing slash") << QByteArray("[Odd]\ntrail/=kept\n");
    QTest::newRow("an empty group") << QByteArray("[]\nx=kept\n");
    QTest::newRow("a group with a slash") << QByteArray("[a/b]\nx=kept\n");
    QTest::newRow("two groups with a slash under one") << QByteArray("[a/b]\nx=kept\n[a/c]\ny=kept\n");
    QTest::newRow("a group that ends in a slash") << QByteArray("[Odd/]\nx=kept\n");
    QTest::newRow("an escaped slash") << QByteArray("[Odd]\na%2Fb=kept\n");
    QTest::newRow("a letter escaped by its code") << QByteArray("[Odd]\n%U00e9t%E9=kept\n");
    QTest::newRow("a blank before the equals sign") << QByteArray("[Odd]\nspaced  =kept\n");
    QTest::newRow("a key of the program's in another case") << QByteArray("[General]\nbirthday=kept\n");
}

void SettingsTest::unknown_keys_of_any_form_are_kept_as_qt_keeps_them()
{
    QFETCH(QByteArray, lines);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Hourwell.conf"));
    const QByteArray fixture = _small_store + lines;
    QVERIFY(write_file(path, fixture));
    const QByteArray qt_text = text_of_qt_write(fixture);
    const QVariantMap before = read_back(path);

    QCOMPARE(replace_settings_file(path, {{"General/Sex", "FEMALE"}}), SettingsWrite::Written);
    const QByteArray written = file_contents(path);
    QVERIFY2(!written.contains("@Invalid()"), written.constData());
    QCOMPARE(written, qt_text);
    QVERIFY(written.contains("=kept\n"));
    // Where Qt can look a key up by its name, its value reads back as before.
    const QVariantMap after = read_back(path);
    QCOMPARE(after.value("General/Sex").toString(), QStringLiteral("FEMALE"));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (it.key() != "General/Sex" && it.value().isValid())
            QCOMPARE(after.value(it.key()), it.value());
}

void SettingsTest::write_on_a_filling_disk_leaves_the_old_file_whole_data()
{
    QTest::addColumn<int>("free_kib");      // left free before the write; -1: room enough
    QTest::addColumn<bool>("fill_between"); // the disk fills just before Qt writes the new file
    QTest::addColumn<bool>("linked");       // the path is a link, on a disk with room, to the file on the small one
    QTest::addColumn<bool>("written");
    // A file of 6 KB takes two pages of the disk, and each lock file one: the program's lock beside the path it
    // names, Qt's beside the new file.
    QTest::newRow("room enough") << -1 << false << false << true;
    QTest::newRow("4 KiB free for a file of 6 KB") << 4 << false << false << false;
    // Room for the locks, none for the new file, which Qt then cuts off and says nothing.
    QTest::newRow("8 KiB free for a file of 6 KB") << 8 << false << false << false;
    QTest::newRow("12 KiB free for a file of 6 KB") << 12 << false << false << false;
    QTest::newRow("16 KiB free: the new file of 6 KB and two locks") << 16 << false << false << true;
    QTest::newRow("disk filled before the new file is written") << -1 << true << false << false;
    QTest::newRow("linked, room enough") << -1 << false << true << true;
    // Beside a link the program's lock lies on the link's disk, so the small disk needs the room of the new file
    // and Qt's lock beside it, and nothing more.
    QTest::newRow("linked, 4 KiB free for a file of 6 KB") << 4 << false << true << false;
    QTest::newRow("linked, 8 KiB free for a file of 6 KB") << 8 << false << true << false;
    QTest::newRow("linked, 12 KiB free: the new file of 6 KB and Qt's lock") << 12 << false << true << true;
    QTest::newRow("linked, disk filled before the new file is written") << -1 << true << true << false;
}

void SettingsTest::write_on_a_filling_disk_leaves_the_old_file_whole()
{
    QFETCH(int, free_kib);
    QFETCH(bool, fill_between);
    QFETCH(bool, linked);
    QFETCH(bool, written);
    SmallDisk disk(64);
    if (!disk.mounted)
        QSKIP(qPrintable(disk.problem));
    const QString file = disk.dir.filePath(QStringLiteral("store/Hourwell.conf"));
    const QString long_name = QStringLiteral("/tmp/") + QStringLiteral("a long folder name/").repeated(300);
    {
        QSettings fixture(file, QSettings::IniFormat);
        fixture.setValue("General/Birthday", "1990-05-17");
        fixture.setValue("General/PdfName", long_name);
        fixture.setValue("General/Sex", "MALE");
    }
    const QByteArray before = file_contents(file);
    QVERIFY(before.size() > 5000 && before.size() < 8192);
    QTemporaryDir elsewhere;
    const QString link = elsewhere.filePath(QStringLiteral("Hourwell.conf"));
    QVERIFY(!linked || QFile::link(file, link));
    if (free_kib >= 0)
        QVERIFY2(disk.leave_free(free_kib * 1024), qPrintable(QString::number(disk.free_bytes())));
    bool filled = false;
    const auto fill = [&] { filled = disk.leave_free(0); };

    const bool done = replace_settings_file(linked ? link : file, {{"General/Sex", "FEMALE"}},
                                            fill_between ? std::function<void()>(fill) : std::function<void()>()) ==
                      SettingsWrite::Written;
    QCOMPARE(filled, fill_between);
    QCOMPARE(done, written);
    if (written) {
        const QVariantMap stored = read_back(file);
        QCOMPARE(stored.value("General/Sex").toString(), QStringLiteral("FEMALE"));
        QCOMPARE(stored.value("General/PdfName").toString(), long_name);
        QCOMPARE(stored.value("General/Birthday").toString(), QStringLiteral("1990-05-17"));
        QCOMPARE(stored.size(), 3);
    } else {
        QCOMPARE(file_contents(file).size(), before.size());
        QVERIFY(file_contents(file) == before);
    }
    QVERIFY(!linked || QFileInfo(link).symLinkTarget() == file);
    const QDir::Filters every_file = QDir::Files | QDir::Hidden | QDir::System;
    QCOMPARE(QDir(QFileInfo(file).path()).entryList(every_file), {QStringLiteral("Hourwell.conf")});
    QCOMPARE(QDir(elsewhere.path()).entryList(every_file), linked ? QStringList{"Hourwell.conf"} : QStringList());
}

namespace {

// The keys the program writes, as it writes them, with the window at x and y = i.
SettingsValues program_values(int i)
{
    return {{"MainWindow/Position", QPoint(i, i)},
            {"MainWindow/Size", QSize(315, 385)},
            {"General/ShowHelp", false},
            {"General/SettingsFileVersion", "2.0"},
            {"General/Birthday", "1990-05-17"},
            {"General/Sex", "FEMALE"},
            {"General/PdfName", "/home/someone/a file.pdf"},
            {"General/fontString", "DejaVu Sans,10,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"}};
}

// Why the file is not the store with a long value of length characters after the program's write number i, every
// value whole; empty when it is.
QString not_whole(const QString &file, int i, int length)
{
    const QVariantMap stored = read_back(file);
    QStringList wrong;
    for (const auto &[key, value] : program_values(i))
        if (stored.value(key) != (value.metaType().id() == QMetaType::Bool ? QVariant(value.toString()) : value))
            wrong << key + '=' + stored.value(key).toString();
    const QString junk = stored.value("Junk/Value").toString();
    if (junk != QString(length, 'j'))
        wrong << QStringLiteral("Junk/Value of %1 characters").arg(junk.size());
    if (stored.size() != 9)
        wrong << QStringLiteral("%1 keys").arg(stored.size());
    return wrong.join(QStringLiteral(", "));
}

// A path of exactly length characters beneath root, to a file named Hourwell.conf, its folders made.
QString path_of_length(const QString &root, int length)
{
    QString folder = root;
    const int file = int(QStringLiteral("/Hourwell.conf").size());
    while (folder.size() + file < length)
        folder += '/' + QString(std::min<qsizetype>(200, length - file - folder.size() - 1), 'd');
    return QDir().mkpath(folder) ? folder + QStringLiteral("/Hourwell.conf") : QString();
}

} // namespace

void SettingsTest::check_takes_only_all_of_qts_text_data()
{
    // The store before the write, what the write sets, and what becomes of Qt's text of it on the disk: "whole",
    // "long line cut to N" (the rest of that line and its line break lost, as where the disk fills while Qt writes
    // the line at once and has room again for the next), or "last line lost".
    QTest::addColumn<QByteArray>("old_text");
    QTest::addColumn<bool>("long_value_set");
    QTest::addColumn<QString>("on_disk");
    QTest::addColumn<bool>("whole");
    const QByteArray by_qt = "[%General]\nBirthday=1990-05-17\n\n[Junk]\nValue=" + QByteArray(100'000, 'j') + '\n';
    const QByteArray by_hand = "[%General]\nBirthday=1990-05-17\n[Junk]\nValue=\"" + QByteArray(100'000, 'j') + "\"\n";
    QTest::newRow("whole, its long line the old file's") << by_qt << false << "whole" << true;
    QTest::newRow("whole, the old file written by hand") << by_hand << false << "whole" << true;
    QTest::newRow("whole, a long value set now") << by_qt << true << "whole" << true;
    QTest::newRow("long line cut, the next group after it") << by_qt << false << "long line cut to 20000" << false;
    QTest::newRow("long line cut short of a long line") << by_qt << false << "long line cut to 2000" << false;
    QTest::newRow("long line cut, the old file written by hand")
        << by_hand << false << "long line cut to 20000" << false;
    QTest::newRow("long line of a value set now cut") << by_qt << true << "long line cut to 20000" << false;
    QTest::newRow("last line lost") << by_qt << false << "last line lost" << false;
}

void SettingsTest::check_takes_only_all_of_qts_text()
{
    QFETCH(QByteArray, old_text);
    QFETCH(bool, long_value_set);
    QFETCH(QString, on_disk);
    QFETCH(bool, whole);
    QTemporaryDir folder;
    const QString old = folder.filePath(QStringLiteral("old.conf"));
    const QString written = folder.filePath(QStringLiteral("written.conf"));
    QVERIFY(write_file(old, old_text) && write_file(written, old_text));
    SettingsValues set{{"MainWindow/Position", QPoint(7, 7)}};
    if (long_value_set)
        set.append({"Junk/Value", QString(50'000, 'k')});
    QSettings meant(written, QSettings::IniFormat);
    for (const auto &[key, value] : set)
        meant.setValue(key, value);
    meant.sync();
    QByteArray text = file_contents(written);
    QVERIFY(text.contains("\n\n[MainWindow]\n"));
    if (on_disk.startsWith("long line cut to ")) {
        const qsizetype line = text.indexOf("\nValue=") + 1;
        text.remove(line + on_disk.section(' ', -1).toInt(),
                    text.indexOf('\n', line) + 1 - line - on_disk.section(' ', -1).toInt());
    }
    if (on_disk == "last line lost")
        text.chop(text.size() - text.lastIndexOf('\n', text.size() - 2) - 1);
    const QString candidate = folder.filePath(QStringLiteral("candidate.conf"));
    QVERIFY(write_file(candidate, text));

    QCOMPARE(settings_text_is_whole(candidate, meant, set, old), whole);
}

void SettingsTest::write_on_a_disk_another_program_fills_never_leaves_a_cut_value()
{
    SmallDisk disk(512);
    if (!disk.mounted)
        QSKIP(qPrintable(disk.problem));
    constexpr int length = 100'000;
    const QString file = disk.dir.filePath(QStringLiteral("Hourwell.conf"));
    QVERIFY(write_store_with_a_long_value(file, length));
    int landed = 0, refused = 0;
    QStringList cut;
    {
        // The old file, the new one and Qt's locks, and what the other program takes, do not all fit at once. Qt
        // cuts the value off without a word where the disk fills while Qt writes it, and has room again for the
        // next line: with the room changing hands every half millisecond, that happens within some hundreds of writes.
        const RoomTaker other(disk.dir.path(), 330'000, 500);
        for (int i = 0; i < 500; ++i) {
            const QByteArray before = file_contents(file);
            const bool written = replace_settings_file(file, program_values(i)) == SettingsWrite::Written;
            const QByteArray after = file_contents(file);
            if (after == before && !written) {
                ++refused;
                continue;
            }
            const QString wrong = not_whole(file, i, length);
            if (!wrong.isEmpty() || !written)
                cut << QStringLiteral("write %1 (%2): %3").arg(i).arg(written ? "said written" : "said not").arg(wrong);
            ++landed;
        }
        qInfo("%d writes landed, %d left the old file, while the other program took and freed room %d times", landed,
              refused, other.rounds());
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    QVERIFY(landed > 0);
    QStringList left = entries_beneath(disk.dir.path());
    QCOMPARE(left, QStringList{"Hourwell.conf"});
}

void SettingsTest::failed_write_leaves_nothing_beside_the_old_file()
{
    SmallDisk disk(256);
    if (!disk.mounted)
        QSKIP(qPrintable(disk.problem));
    const QString file = disk.dir.filePath(QStringLiteral("Hourwell.conf"));
    QVERIFY(write_store_with_a_long_value(file, 100'000));
    const QByteArray before = file_contents(file);
    QVERIFY(disk.leave_free(8 * 1024));

    QCOMPARE(replace_settings_file(file, program_values(1)), SettingsWrite::NotWritten);
    QVERIFY(file_contents(file) == before);
    QCOMPARE(entries_beneath(disk.dir.path()), QStringList({"Hourwell.conf", "filler"}));
    // With room again, what Qt could not write the first time does not turn up anywhere, and the next write lands.
    QVERIFY(QFile::remove(disk.dir.filePath(QStringLiteral("filler"))));
    QTest::qWait(50);
    QCOMPARE(entries_beneath(disk.dir.path()), QStringList{"Hourwell.conf"});
    QCOMPARE(replace_settings_file(file, program_values(2)), SettingsWrite::Written);
    QCOMPARE(not_whole(file, 2, 100'000), QString());
    QCOMPARE(entries_beneath(disk.dir.path()), QStringList{"Hourwell.conf"});
}

void SettingsTest::write_after_one_that_failed_elsewhere_takes_nothing_from_it()
{
    SmallDisk disk(64);
    if (!disk.mounted)
        QSKIP(qPrintable(disk.problem));
    // Two stores of one size and one time, on a full disk and on one with room: Qt tells a file it has read before
    // by nothing else. A line longer than Qt's buffer is written at once, so that Qt sees the write fail and keeps
    // the values it could not write.
    const QString full = disk.dir.filePath(QStringLiteral("Hourwell.conf"));
    QTemporaryDir elsewhere;
    const QString roomy = elsewhere.filePath(QStringLiteral("Hourwell.conf"));
    const QByteArray full_store = "[%General]\nBirthday=1990-05-17\nPdfName=" + QByteArray(20000, 'p') + '\n';
    const QByteArray roomy_store = "[%General]\nBirthday=2001-09-30\nPdfName=" + QByteArray(20000, 'q') + '\n';
    QVERIFY(write_file(full, full_store) && write_file(roomy, roomy_store));
    const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(full).constData(), times, 0) == 0 &&
            ::utimensat(AT_FDCWD, QFile::encodeName(roomy).constData(), times, 0) == 0);
    QVERIFY(disk.leave_free(8 * 1024));
    QCOMPARE(replace_settings_file(full, {{"General/Sex", "FEMALE"}}), SettingsWrite::NotWritten);

    QCOMPARE(replace_settings_file(roomy, {{"General/Sex", "MALE"}}), SettingsWrite::Written);
    const QVariantMap stored = read_back(roomy);
    QCOMPARE(stored.value("General/Birthday").toString(), QStringLiteral("2001-09-30"));
    QCOMPARE(stored.value("General/PdfName").toString(), QString(20000, 'q'));
    QCOMPARE(stored.value("General/Sex").toString(), QStringLiteral("MALE"));
    QCOMPARE(file_contents(full), full_store);
}

void SettingsTest::long_settings_paths_are_written_wherever_qt_writes_them_data()
{
    QTest::addColumn<int>("length");
    // A path has at most 4095 characters. Qt's lock beside the file takes five more, and Qt's second name for the
    // new file, while the old one still holds the file's name, seven.
    for (const int length : {4000, 4086, 4087, 4088, 4089, 4090, 4091})
        QTest::addRow("%d characters", length) << length;
}

void SettingsTest::long_settings_paths_are_written_wherever_qt_writes_them()
{
    QFETCH(int, length);
    QTemporaryDir ours_root, qts_root;
    QCOMPARE(ours_root.path().size(), qts_root.path().size());
    const QString ours = path_of_length(ours_root.path(), length);
    const QString qts = path_of_length(qts_root.path(), length);
    QCOMPARE(ours.size(), length);
    QCOMPARE(qts.size(), length);
    QVERIFY(write_file(ours, _small_store) && write_file(qts, _small_store));
    bool qt_wrote = false;
    {
        QSettings qt_write(qts, QSettings::IniFormat);
        qt_write.setValue("General/Sex", "FEMALE");
        qt_write.sync();
        qt_wrote = qt_write.status() == QSettings::NoError;
    }
    QCOMPARE(file_contents(qts).contains("Sex=FEMALE"), qt_wrote);

    const bool written = replace_settings_file(ours, {{"General/Sex", "FEMALE"}}) == SettingsWrite::Written;
    QVERIFY(written || !qt_wrote);
    QCOMPARE(file_contents(ours).contains("Sex=FEMALE"), written);
    QVERIFY(!written || !qt_wrote || file_contents(ours) == file_contents(qts));
    QCOMPARE(QDir(QFileInfo(ours).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Hourwell.conf"});
}

void SettingsTest::write_on_a_fat_disk_lands_whole_and_again_within_two_seconds()
{
    FatDisk disk(4096);
    if (!disk.mounted)
        QSKIP(qPrintable(disk.problem));
    // The program's default store on the FAT disk, for this test only.
    const auto store_at = [](const QString &folder) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    };
    store_at(disk.path());
    const auto back_home = qScopeGuard([&] { store_at(qEnvironmentVariable("XDG_CONFIG_HOME")); });
    const QString file = use_fresh_store(QStringLiteral("fat"));
    QVERIFY(file.startsWith(disk.path()));
    write_returning_user_settings(file);
    QSettings().setValue("Other/Kept", "a key the program does not know");
    QSettings().sync();
    const QVariantMap before = read_back(file);
    QVERIFY(before.size() > 3);

    QElapsedTimer since_start_up;
    since_start_up.start();
    MainWindow w;
    QVariantMap stored = read_back(file);
    QCOMPARE(stored.size(), 9);
    QCOMPARE(stored.value("General/Birthday"), before.value("General/Birthday"));
    QCOMPARE(stored.value("General/Sex"), before.value("General/Sex"));
    QCOMPARE(stored.value("Other/Kept").toString(), QStringLiteral("a key the program does not know"));
    // Within two seconds, which FAT keeps file times to: each write lands, and the program's own store shows it.
    for (const QDate &date : {QDate(1961, 4, 12), QDate(1969, 7, 20)}) {
        w.dateEditBirthdate->setDate(date);
        QSignalSpy writes(&w, &MainWindow::settings_written);
        w.write_settings();
        QCOMPARE(writes.count(), 1);
        QCOMPARE(read_back(file).value("General/Birthday").toString(), date.toString(Qt::ISODate));
        QCOMPARE(QSettings().value("General/Birthday").toString(), date.toString(Qt::ISODate));
    }
    QVERIFY2(since_start_up.elapsed() < 2000, qPrintable(QString::number(since_start_up.elapsed())));
    QCOMPARE(read_back(file).size(), 9);
    QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(file).fileName()});
}

void SettingsTest::write_of_a_file_with_all_the_names_it_may_have_keeps_its_permissions()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Hourwell.conf"));
    const QByteArray name = QFile::encodeName(path);
    QVERIFY(write_file(path, _small_store) && ::chmod(name.constData(), 0640) == 0);
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("names")));
    // ext4 lets a file have 65000 names.
    int names = 0;
    for (; names < 70'000; ++names)
        if (::link(name.constData(), QFile::encodeName(folder.filePath("names/%1").arg(names)).constData()) != 0)
            break;
    if (names == 70'000 || errno != EMLINK)
        QSKIP(qPrintable(QStringLiteral("this disk gave the file %1 more names without a limit").arg(names)));

    QCOMPARE(replace_settings_file(path, {{"General/Sex", "FEMALE"}}), SettingsWrite::Written);
    QCOMPARE(read_back(path).value("General/Sex").toString(), QStringLiteral("FEMALE"));
    QCOMPARE(read_back(path).value("General/Birthday").toString(), QStringLiteral("1990-05-17"));
    struct stat after = {};
    QVERIFY(::stat(name.constData(), &after) == 0);
    QCOMPARE(int(after.st_mode & 07777), 0640);
    QCOMPARE(int(after.st_nlink), 1);
    QCOMPARE(file_contents(folder.filePath("names/0")), _small_store);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Hourwell.conf"});
}

void SettingsTest::write_cut_off_by_a_full_disk_leaves_the_old_file_whole_data()
{
    // The store, and where Qt's new text of it is when the disk's first page is full (byte 4096).
    QTest::addColumn<QByteArray>("fixture");
    QTest::addColumn<QString>("cut");
    // Qt's new text puts a line break at the end of the disk's first page, so when the disk fills there Qt's file
    // ends with a whole line, and only the lines after it are missing.
    const QByteArray head = "[%General]\nBirthday=1990-05-17\nPdfName=";
    QTest::newRow("at the end of a line") << head + QByteArray(4095 - head.size(), 'a') + "\nSex=MALE\n"
                                          << "line end";
    // Within the value of a key Qt cannot look up by its name, the last line: only the line cut in two shows it.
    QTest::newRow("within the last line, of a key Qt cannot look up")
        << "[%General]\nBirthday=1990-05-17\nSex=MALE\n[Odd]\na\\\\b=" + QByteArray(6000, 'x') + "\n"
        << "within a line";
}

void SettingsTest::write_cut_off_by_a_full_disk_leaves_the_old_file_whole()
{
    QFETCH(QByteArray, fixture);
    QFETCH(QString, cut);
    const QByteArray qt_text = text_of_qt_write(fixture);
    QVERIFY(qt_text.size() > 4096);
    QCOMPARE(qt_text.at(4095) == '\n', cut == "line end");
    SmallDisk disk(64);
    if (!disk.mounted)
        QSKIP(qPrintable(disk.problem));
    const QString file = disk.dir.filePath(QStringLiteral("Hourwell.conf"));
    QVERIFY(write_file(file, fixture));
    // A page for each lock and one for the new file.
    QVERIFY(disk.leave_free(12 * 1024));

    QCOMPARE(replace_settings_file(file, {{"General/Sex", "FEMALE"}}), SettingsWrite::NotWritten);
    QVERIFY(file_contents(file) == fixture);
    QCOMPARE(entries_beneath(disk.dir.path()),
             QStringList({QStringLiteral("Hourwell.conf"), QStringLiteral("filler")}));
}

void SettingsTest::write_lands_in_the_regular_file_the_kernel_opens_data()
{
    QTest::addColumn<QString>("link");  // what the link at the settings path says
    QTest::addColumn<QString>("there"); // what lies where it leads: "file", "device" or nothing
    QTest::addColumn<bool>("written");
    QTest::newRow("relative link with .. from a linked folder") << "../../store/Hourwell.conf"
                                                                << "file" << true;
    QTest::newRow("relative link with .. from a linked folder, no file yet") << "../../store/Hourwell.conf"
                                                                             << "" << true;
    QTest::newRow("link into a folder that does not exist") << "../../nowhere/Hourwell.conf"
                                                            << "" << false;
    QTest::newRow("link to a character device") << "../../store/null"
                                                << "device" << false;
}

void SettingsTest::write_lands_in_the_regular_file_the_kernel_opens()
{
    QFETCH(QString, link);
    QFETCH(QString, there);
    QFETCH(bool, written);
    // home/.config leads to real/config, so the kernel takes ".." from the settings folder into real/, not home/.
    QTemporaryDir root;
    const QDir top(root.path());
    QVERIFY(top.mkpath("real/config/Hourwell") && top.mkpath("real/store") && top.mkpath("home"));
    QVERIFY(QFile::link("../real/config", top.filePath("home/.config")));
    const QString path = top.filePath("home/.config/Hourwell/Hourwell.conf");
    QVERIFY(QFile::link(link, path));
    const QString opened = QDir::cleanPath(top.filePath("real/config/Hourwell/" + link));
    const QByteArray opened_name = QFile::encodeName(opened);
    // A node of its own with the numbers of /dev/null: a write that replaced it would replace no real device.
    if (there == "device" && ::mknod(opened_name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        QSKIP("cannot make a device node here");
    QVERIFY(there != "file" || write_file(opened, _small_store));
    QStringList names{"home",
                      "home/.config",
                      "real",
                      "real/config",
                      "real/config/Hourwell",
                      "real/store",
                      "real/config/Hourwell/Hourwell.conf"};
    if (written || !there.isEmpty())
        names << top.relativeFilePath(opened);
    names.sort();

    QCOMPARE(replace_settings_file(path, {{"General/Sex", "FEMALE"}}) == SettingsWrite::Written, written);
    QCOMPARE(link_text(path), link.toUtf8());
    QCOMPARE(entries_beneath(root.path()), names);
    struct stat node = {};
    if (there == "device")
        QVERIFY(::stat(opened_name.constData(), &node) == 0 && S_ISCHR(node.st_mode) && node.st_rdev == makedev(1, 3));
    if (!written)
        return;
    const QVariantMap stored = read_back(path);
    QCOMPARE(stored.value("General/Sex").toString(), QStringLiteral("FEMALE"));
    QCOMPARE(stored.value("General/Birthday").toString(), there == "file" ? QStringLiteral("1990-05-17") : QString());
    QCOMPARE(read_back(opened), stored);
}

void SettingsTest::write_after_one_cut_short_leaves_only_the_settings_file_data()
{
    QTest::addColumn<QString>("new_file"); // the new file the cut write left: "cut off", "link" or none
    QTest::addColumn<QString>("lock");     // Qt's lock: "ended" (its process was killed), "held" or none
    QTest::addColumn<bool>("written");
    QTest::newRow("new file cut off, lock of a killed process") << "cut off"
                                                                << "ended" << true;
    QTest::newRow("new file replaced by a link to another file") << "link"
                                                                 << "" << true;
    QTest::newRow("lock held by a running process") << ""
                                                    << "held" << false;
    QTest::newRow("Qt's lock of the new file of a killed process") << ""
                                                                   << "new file's, ended" << true;
    QTest::newRow("Qt's lock of the new file from another machine") << ""
                                                                    << "of another machine" << true;
}

void SettingsTest::write_after_one_cut_short_leaves_only_the_settings_file()
{
    QFETCH(QString, new_file);
    QFETCH(QString, lock);
    QFETCH(bool, written);
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    const QString path = folder.filePath("Hourwell.conf");
    const QString other = elsewhere.filePath("other.conf");
    QVERIFY(write_file(path, _small_store) && write_file(other, "[Other]\nKept=1\n"));
    if (new_file == "cut off")
        QVERIFY(write_file(path + ".new", _small_store.left(20)));
    if (new_file == "link")
        QVERIFY(QFile::link(other, path + ".new"));
    // Files of the user's beside it are none of the program's business, even where Qt's save files would be named
    // so, and so is what a write of Qt's cut short left under such a name: the two cannot be told apart.
    const QStringList users_files{"Hourwell.conf.new.old", "Hourwell.conf.new.backup", "Hourwell.conf.new.backup1",
                                  "Hourwell.conf.new.Ab3xYz"};
    for (const QString &name : users_files)
        QVERIFY(write_file(folder.filePath(name), "kept"));
    QLockFile held(path + ".lock");
    QVERIFY(lock != "held" || held.tryLock());
    QVERIFY(lock != "ended" || leave_lock_of_an_ended_process(path + ".lock"));
    QVERIFY(lock != "new file's, ended" || leave_lock_of_an_ended_process(path + ".new.lock"));
    // Qt would wait for a lock of another machine's until it is old enough to be stale, half a minute.
    QVERIFY(lock != "of another machine" || leave_lock_of_another_machine(path + ".new.lock"));

    QElapsedTimer writing;
    writing.start();
    QCOMPARE(replace_settings_file(path, {{"General/Sex", "FEMALE"}}) == SettingsWrite::Written, written);
    QVERIFY2(writing.elapsed() < 2500, qPrintable(QString::number(writing.elapsed())));
    QCOMPARE(read_back(path).value("General/Sex").toString(), written ? "FEMALE" : "MALE");
    QCOMPARE(read_back(path).value("General/Birthday").toString(), QStringLiteral("1990-05-17"));
    QCOMPARE(file_contents(other), QByteArray("[Other]\nKept=1\n"));
    QStringList left = users_files;
    left << "Hourwell.conf";
    if (!written)
        left << "Hourwell.conf.lock";
    if (!written && !new_file.isEmpty())
        left << "Hourwell.conf.new";
    left.sort();
    QCOMPARE(entries_beneath(folder.path()), left);
    for (const QString &name : users_files)
        QCOMPARE(file_contents(folder.filePath(name)), QByteArray("kept"));
}

void SettingsTest::what_is_no_file_at_the_new_files_names_never_stops_a_write_data()
{
    // What stands at the new file's names, or at the name of Qt's lock beside them, each "dir" or "pipe".
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("kinds");
    QTest::newRow("a folder at the new file's name") << QStringList{".new"} << QStringList{"dir"};
    QTest::newRow("a folder at the name of Qt's lock") << QStringList{".new.lock"} << QStringList{"dir"};
    QTest::newRow("a pipe at the name of Qt's lock") << QStringList{".new.lock"} << QStringList{"pipe"};
    QTest::newRow("folders at the first two names") << QStringList{".new", ".new1.lock"} << QStringList{"dir", "dir"};
}

void SettingsTest::what_is_no_file_at_the_new_files_names_never_stops_a_write()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, kinds);
    QTemporaryDir folder;
    const QString path = folder.filePath("Hourwell.conf");
    QVERIFY(write_file(path, _small_store));
    QStringList left{"Hourwell.conf"};
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString there = path + names.at(i);
        if (kinds.at(i) == "dir")
            QVERIFY(QDir().mkdir(there) && write_file(there + "/inside", "kept"));
        else
            QVERIFY(::mkfifo(QFile::encodeName(there).constData(), 0600) == 0);
        left << QFileInfo(there).fileName();
        if (kinds.at(i) == "dir")
            left << QFileInfo(there).fileName() + "/inside";
    }
    left.sort();

    for (const char *sex : {"FEMALE", "MALE"}) {
        QElapsedTimer writing;
        writing.start();
        QCOMPARE(replace_settings_file(path, {{"General/Sex", sex}}), SettingsWrite::Written);
        QVERIFY2(writing.elapsed() < 2500, qPrintable(QString::number(writing.elapsed())));
        QCOMPARE(read_back(path).value("General/Sex").toString(), QString::fromLatin1(sex));
        QCOMPARE(entries_beneath(folder.path()), left);
    }
}

void SettingsTest::write_keeps_the_permissions_and_owner_of_the_file_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("other_owner");    // the file belongs to nobody and nogroup, and root writes it
    QTest::addColumn<QString>("access_list"); // entries setfacl adds to the file
    QTest::addColumn<QString>("folder_list"); // default entries setfacl gives the folder once the file is there
    QTest::addColumn<bool>("attribute");      // the file has a user attribute
    QTest::newRow("0600 stays 0600") << 0600 << false << ""
                                     << "" << false;
    QTest::newRow("0640 stays 0640") << 0640 << false << ""
                                     << "" << false;
    QTest::newRow("another user's file written by root keeps its owner and group") << 0640 << true << ""
                                                                                   << "" << false;
    // The list's mask shows as the group's bits of the mode: without the list the owning group could write.
    QTest::newRow("0640 with an access list for nobody keeps both") << 0640 << false << "u:nobody:rw"
                                                                    << "" << false;
    QTest::newRow("a user attribute stays") << 0644 << false << ""
                                            << "" << true;
    QTest::newRow("a folder's default list is not given to a file that had none") << 0600 << false << ""
                                                                                  << "u:nobody:rwx" << false;
}

namespace {

// The file's access list as getfacl writes it, without the header that names the file and its owner.
QString access_list_of(const QString &path)
{
    const ToolRun run = run_to_end(QStringLiteral("getfacl"), {QStringLiteral("-c"), path});
    return run.exit_code == 0 ? run.output : QStringLiteral("(getfacl failed: %1)").arg(run.errors);
}

QByteArray user_attribute(const QString &path)
{
    char value[64];
    const ssize_t size = ::lgetxattr(QFile::encodeName(path).constData(), "user.hourwell.test", value, sizeof value);
    return size < 0 ? QByteArray() : QByteArray(value, size);
}

} // namespace

void SettingsTest::write_keeps_the_permissions_and_owner_of_the_file()
{
    QFETCH(int, mode);
    QFETCH(bool, other_owner);
    QFETCH(QString, access_list);
    QFETCH(QString, folder_list);
    QFETCH(bool, attribute);
    if (other_owner && ::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    QTemporaryDir folder;
    const QString path = folder.filePath("Hourwell.conf");
    const QByteArray name = QFile::encodeName(path);
    const uid_t owner = other_owner ? 65534 : ::geteuid();
    const gid_t group = other_owner ? 65534 : ::getegid();
    QVERIFY(write_file(path, _small_store));
    QVERIFY(::chmod(name.constData(), mode_t(mode)) == 0 && ::chown(name.constData(), owner, group) == 0);
    const auto setfacl = [](const QStringList &arguments) {
        const ToolRun run = run_to_end(QStringLiteral("setfacl"), arguments);
        return run.exit_code == 0 ? QString() : run.errors + run.output;
    };
    const QString refused = !access_list.isEmpty()   ? setfacl({"-m", access_list, path})
                            : !folder_list.isEmpty() ? setfacl({"-d", "-m", folder_list, folder.path()})
                                                     : QString();
    if (!refused.isEmpty())
        QSKIP(qPrintable("this disk keeps no access lists here: " + refused));
    if (attribute && ::lsetxattr(name.constData(), "user.hourwell.test", "kept", 4, 0) != 0)
        QSKIP("this disk keeps no user attributes");
    struct stat before = {};
    QVERIFY(::stat(name.constData(), &before) == 0);
    const QString list_before = access_list_of(path);

    QCOMPARE(replace_settings_file(path, {{"General/Sex", "FEMALE"}}), SettingsWrite::Written);
    QCOMPARE(read_back(path).value("General/Sex").toString(), QStringLiteral("FEMALE"));
    struct stat after = {};
    QVERIFY(::stat(name.constData(), &after) == 0);
    QVERIFY(after.st_ino != before.st_ino);
    QCOMPARE(int(after.st_mode & 07777), int(before.st_mode & 07777));
    QCOMPARE(after.st_uid, owner);
    QCOMPARE(after.st_gid, group);
    QCOMPARE(access_list_of(path), list_before);
    QCOMPARE(user_attribute(path), attribute ? QByteArray("kept") : QByteArray());
}

namespace {

// The longest a settings write waits for another process's lock.
constexpr qint64 _lock_wait_ms = 1500;

// The longest time from now on in which the event loop ran none of its timers, measured by one of its own that fires
// every 10 ms: the longest the window could not be redrawn, whatever the phase of its once-a-second update.
class LongestStall
{
public:
    LongestStall()
    {
        beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&beat, &QTimer::timeout, &beat, [this] {
            const qint64 now = steady_msecs();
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
    qint64 last = steady_msecs();
    qint64 longest_seen = 0;
};

} // namespace

void SettingsTest::write_held_off_by_a_lock_lands_soon_after_its_release_data()
{
    QTest::addColumn<int>("hold_ms"); // -1: the lock never goes away
    QTest::newRow("held for 5 s") << 5000;
    QTest::newRow("never let go") << -1;
}

void SettingsTest::write_held_off_by_a_lock_lands_soon_after_its_release()
{
    QFETCH(int, hold_ms);
    const QString file = use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    const QByteArray before = file_contents(file);
    QVERIFY(before.contains("Birthday=1952-01-30"));
    qint64 landed_at = -1;
    connect(&w, &MainWindow::settings_written, &w, [&] { landed_at = steady_msecs(); });
    const LongestStall stall;
    const LockOfAnotherWriter other(file, hold_ms);
    QVERIFY(other.held);

    // A change a little after an update, and then nothing more: its write comes a second later and finds the file
    // locked.
    QSignalSpy ticks(w.update_ui_timer, &QTimer::timeout);
    QVERIFY(ticks.wait(2000));
    QTimer::singleShot(300, &w, [&] { w.dateEditBirthdate->setDate(QDate(1961, 4, 12)); });
    const auto landed = [&] { return read_back(file).value("General/Birthday").toString() == "1961-04-12"; };
    if (hold_ms >= 0) {
        QVERIFY(wait_until(landed, hold_ms + 4000));
        QVERIFY(other.released_at >= 0 && landed_at >= other.released_at);
        QVERIFY2(landed_at - other.released_at <= 2000,
                 qPrintable(QStringLiteral("%1 ms after the release").arg(landed_at - other.released_at)));
    } else {
        QVERIFY(!wait_until(landed, 7000));
        QVERIFY(file_contents(file) == before);
    }
    // Each try holds up the window only for its wait for the lock, so the window goes on updating. Nothing else here
    // stops the event loop for long, so its longest stall is the longest try: a whole wait (to within the clock's
    // rounding), and beyond it no more than the second that load may add.
    const qint64 longest_stall = stall.longest();
    qInfo("longest time the window could not update: %lld ms", longest_stall);
    QVERIFY2(longest_stall >= _lock_wait_ms - 10, qPrintable(QString::number(longest_stall)));
    QVERIFY2(longest_stall <= _lock_wait_ms + 1000, qPrintable(QString::number(longest_stall)));
    if (hold_ms < 0) {
        // Quitting tries once more and gives up after a bounded wait.
        const qint64 quitting = steady_msecs();
        w.quit_app();
        QVERIFY2(steady_msecs() - quitting <= 2000, qPrintable(QString::number(steady_msecs() - quitting)));
        QVERIFY(file_contents(file) == before);
    }
}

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
    QVERIFY(w.settings_retry_timer && w.settings_retry_timer->isActive());
    w.move(321, 123);
    w.resize(456, 654);
    other.release();

    QSignalSpy writes(&w, &MainWindow::settings_written);
    QVERIFY(writes.wait(_settings_retry_milliseconds + 1000));
    const QVariantMap stored = read_back(file);
    QCOMPARE(stored.value("General/Birthday").toString(), QStringLiteral("1961-04-12"));
    QCOMPARE(stored.value("MainWindow/Position").toPoint(), QPoint(321, 123));
    QCOMPARE(stored.value("MainWindow/Size").toSize(), QSize(456, 654));
}

void SettingsTest::quit_while_another_process_writes_waits_for_it_and_lands()
{
    const QString file = use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    w.dateEditBirthdate->setDate(QDate(1961, 4, 12)); // its delayed write has not come yet
    const LockOfAnotherWriter other(file, 600);
    QVERIFY(other.held);
    w.quit_app();
    QVERIFY(other.released_at >= 0);
    QCOMPARE(read_back(file).value("General/Birthday").toString(), QStringLiteral("1961-04-12"));
}

void SettingsTest::quit_makes_one_bounded_try_at_the_write_of_what_is_shown_data()
{
    QTest::addColumn<bool>("retry_due"); // a write before the quit found the file locked, and its retry has not come
    QTest::addColumn<bool>("let_go");    // the other writer lets go of the lock before the quit
    QTest::newRow("lock never let go") << false << false;
    QTest::newRow("lock never let go, a retry due") << true << false;
    QTest::newRow("lock let go while a retry is due") << true << true;
}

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
    QCOMPARE(writes.count(), let_go ? 1 : 0);
    QCOMPARE(read_back(file).value("General/Birthday").toString(), let_go ? "1961-04-12" : "1952-01-30");
    QVERIFY(!w.isVisible());
    QVERIFY(!w.help_dialog->isVisible());
}

void SettingsTest::write_to_a_path_that_may_not_be_written_is_not_tried_again()
{
    const QString file = use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    QSignalSpy writes(&w, &MainWindow::settings_written);
    // The settings path leads into a folder that is not there, until a moment after the write has given up.
    QTemporaryDir elsewhere;
    const QString missing = elsewhere.filePath(QStringLiteral("later"));
    QVERIFY(QFile::remove(file) && QFile::link(missing + QStringLiteral("/Hourwell.conf"), file));
    w.write_settings();
    QVERIFY(QDir().mkpath(missing));

    QVERIFY(!wait_until([&] { return QFile::exists(missing + QStringLiteral("/Hourwell.conf")); }, 3000));
    QCOMPARE(writes.count(), 0);
    w.write_settings(); // the next write of a change lands
    QCOMPARE(writes.count(), 1);
    QCOMPARE(read_back(file).value("General/Birthday").toString(), QStringLiteral("1952-01-30"));
}

void SettingsTest::repeated_writes_of_a_store_with_a_long_value_keep_the_memory_of_the_first()
{
    // What ran before in a process shapes its heap, so the writes are measured in a process of their own.
    if (!running_alone()) {
        const AloneRun alone = run_test_alone(QTest::currentTestFunction());
        const QStringList said = alone.run.output.split('\n').filter(QStringLiteral("resident memory"));
        if (!said.isEmpty())
            qInfo("%s", qPrintable(said.first().section(QStringLiteral(") "), 1)));
        if (!alone.skipped.isEmpty())
            QSKIP(qPrintable(alone.skipped));
        QVERIFY2(alone.passed, qPrintable(alone.run.output + alone.run.errors));
        return;
    }
    // A quarter of the 20 MB a damaged store once held: memory kept per write shows as plainly, in a quarter of
    // the time (bench_settings_write measures the whole).
    constexpr int length = 5'000'000;
    constexpr qint64 value_kib = 2 * length / 1024; // as Qt holds it, in UTF-16
    const QString file = use_fresh_store(QTest::currentTestFunction());
    QVERIFY(write_store_with_a_long_value(file, length));
    QSettings program;
    const WritesMemory memory = memory_of_repeated_writes(program, 10);
    qInfo("resident memory %lld KiB before the writes, %lld KiB after them; peak of the first write %lld KiB, of all "
          "ten %lld KiB",
          memory.held_before, memory.held_after, memory.first_peak, memory.highest_peak);
    QVERIFY(memory.first_peak > 0 && memory.held_before > 0);
    // What each write needs beyond what the program holds, and what the writes leave held, measured against the
    // first write and the value rather than the whole process, whose size has nothing to do with the writes.
    const qint64 first_cost = memory.first_peak - memory.held_before;
    QVERIFY2(first_cost >= value_kib / 2, qPrintable(QString::number(first_cost))); // the first did read the value
    QVERIFY2(memory.highest_peak - memory.held_before <= first_cost * 5 / 4,
             qPrintable(QStringLiteral("%1 KiB, then %2 KiB").arg(memory.first_peak).arg(memory.highest_peak)));
    // AddressSanitizer's allocator keeps memory of its own once this much has passed through it.
    QVERIFY2(under_address_sanitizer() || memory.held_after - memory.held_before <= value_kib / 4,
             qPrintable(QStringLiteral("%1 KiB, then %2 KiB").arg(memory.held_before).arg(memory.held_after)));
    QCOMPARE(program.value("MainWindow/Position").toPoint(), QPoint(9, 9));
    QCOMPARE(program.value("Junk/Value").toString().size(), length);
}

void SettingsTest::corrupt_file_starts_with_defaults_and_is_normalised_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("binary noise") << QByteArray("\x00\xff\xfe[[[\x01\x02=\n\x7f", 12);
    QTest::newRow("truncated group") << QByteArray("[%General]\nBirthday=1990-0");
    QTest::newRow("unclosed section") << QByteArray("[MainWindow\nPosition=@Point(1 2\n");
    QTest::newRow("keys without values") << QByteArray("[%General]\nSex\nBirthday\n=\n");
}

void SettingsTest::corrupt_file_starts_with_defaults_and_is_normalised()
{
    QFETCH(QByteArray, content);
    const QString path = use_fresh_store(QTest::currentDataTag());
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    NoModalExpected no_box;
    {
        MainWindow w;
        QVERIFY(w.dateEditBirthdate->date().isValid());
        QVERIFY(w.radioButtonMale->isChecked() != w.radioButtonFemale->isChecked());
    }
    QVERIFY(!no_box.seen);
    QSettings store;
    QCOMPARE(store.value("General/SettingsFileVersion").toString(), QStringLiteral("2.0"));
    QVERIFY(QDate::fromString(store.value("General/Birthday").toString(), Qt::ISODate).isValid());
    QVERIFY(QStringList({"MALE", "FEMALE"}).contains(store.value("General/Sex").toString()));
}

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
    QCOMPARE(w.settings_timer, nullptr);
    QVERIFY(!writes.wait(1300));
}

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

void SettingsTest::typing_a_date_writes_once_after_the_last_key()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy changes(w.dateEditBirthdate, &QDateEdit::dateChanged);
    QSignalSpy writes(&w, &MainWindow::settings_written);
    w.dateEditBirthdate->setFocus();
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

void SettingsTest::negative_delay_is_fatal_and_writes_nothing()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    QSignalSpy writes(&w, &MainWindow::settings_written);
    QString text;
    answer_message_box(QMessageBox::Ok, &text);
    w.write_settings(-1);
    QVERIFY2(text.contains("Hourwell.write_settings(): Internal error: ms_delay must<br>be 0 or positive, not -1."),
             qPrintable(text));
    QCOMPARE(recorded_exit_status(), 1);
    QCOMPARE(writes.count(), 0);
    QCOMPARE(w.settings_timer, nullptr);
}

void SettingsTest::reset_answered_no_or_escape_changes_nothing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("No") << false;
    QTest::newRow("Escape") << true;
}

void SettingsTest::reset_answered_no_or_escape_changes_nothing()
{
    QFETCH(bool, escape);
    use_fresh_store(QTest::currentDataTag());
    MainWindow w;
    w.radioButtonFemale->setChecked(true);
    w.dateEditBirthdate->setDate(QDate(1990, 5, 17));
    w.write_settings();
    QSignalSpy writes(&w, &MainWindow::settings_written);
    QString question;
    when_modal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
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
    w.settings->sync();
    const QStringList files_before = QDir(QFileInfo(file).path()).entryList(QDir::Files);
    QSignalSpy writes(&w, &MainWindow::settings_written);
    answer_message_box(QMessageBox::Yes);
    w.set_to_defaults();
    QCOMPARE(w.dateEditBirthdate->date(), QDate(1952, 1, 30));
    QVERIFY(w.radioButtonMale->isChecked());
    // Shown, the window is never smaller than its layout allows.
    QCOMPARE(w.size(), QSize(315, 385).expandedTo(w.minimumSizeHint()));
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
    QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files), files_before);
    QVERIFY(!writes.wait(1300));
}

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

void SettingsTest::reset_stores_the_start_up_font_not_one_accepted_since()
{
    use_fresh_store(QTest::currentTestFunction());
    MainWindow w;
    const QFont start_up = QApplication::font();
    QFont accepted = start_up;
    accepted.setPointSize(start_up.pointSize() + 9);
    accepted.setItalic(true);
    w.font = accepted; // as an accepted font dialog leaves it
    answer_message_box(QMessageBox::Yes);
    w.set_to_defaults();
    QCOMPARE(w.font, start_up);
    QCOMPARE(QApplication::font(), start_up);
    QCOMPARE(stored("General/fontString").toString(), start_up.toString());
}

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
    for (const QByteArray &zone : zones) {
        for (const auto &[date, where] : skipped)
            QTest::addRow("%s %s", zone.constData(), qPrintable(date.toString(Qt::ISODate)))
                << zone << date << (zone == where);
        for (const QDate &date : others)
            QTest::addRow("%s %s", zone.constData(), qPrintable(date.toString(Qt::ISODate))) << zone << date << false;
    }
}

void SettingsTest::stored_birth_date_survives_three_starts_in_any_zone()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, birthday);
    QFETCH(bool, midnight_skipped);
    const ZoneScope in_zone(zone);
    fix_clock(QDate(2026, 7, 15), QTime(12, 0));
    QCOMPARE(QDateTime(birthday, QTime(0, 0)).isValid(), !midnight_skipped);
    use_fresh_store(QTest::currentTestFunction());
    {
        QSettings store;
        store.setValue("General/Birthday", birthday.toString(Qt::ISODate));
        store.setValue("General/ShowHelp", false);
    }
    NoModalExpected no_box;
    for (int start = 1; start <= 3; ++start) {
        MainWindow w;
        QCOMPARE(w.dateEditBirthdate->date(), birthday);
        QCOMPARE(w.settings_timer, nullptr); // the date was not moved into the editor's range
        w.settings->sync();
        QCOMPARE(stored("General/Birthday").toString(), birthday.toString(Qt::ISODate));
    }
    QVERIFY(!no_box.seen);
    set_clock({});
}

HOURWELL_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
