// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// Tests of the settings write itself: full, filling and FAT disks, links, odd names beside the file, permissions,
// locks left behind, long paths, memory, and another program changing the file during the write.
#include "app/Hourwell.h"
#include "app/MainWindow.h"
#include "app/settings_file.h"
#include "tests/testsupport.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace hourwell;
using namespace hourwell::test;

class SettingsFileTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { reset_recorded_exit_status(); }
    void writes_in_quick_succession_are_each_read_back();
    void unknown_keys_of_any_form_are_kept_as_qt_keeps_them_data();
    void unknown_keys_of_any_form_are_kept_as_qt_keeps_them();
    void write_on_a_filling_disk_leaves_the_old_file_whole_data();
    void write_on_a_filling_disk_leaves_the_old_file_whole();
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
    void write_while_another_program_rewrites_the_file_in_place_never_crashes();
    void write_leaves_a_file_another_program_changed_meanwhile_data();
    void write_leaves_a_file_another_program_changed_meanwhile();
    void repeated_writes_of_a_store_with_a_long_value_keep_the_memory_of_the_first();
};

namespace {

// The text of a symbolic link as it lies on the disk, not made absolute.
QByteArray link_text(const QString &link)
{
    char text[4096];
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), text, sizeof text);
    return length < 0 ? QByteArray() : QByteArray(text, length);
}

const QByteArray _small_store = "[%General]\nBirthday=1990-05-17\nSex=MALE\n";

// Writes a lock file at lock_name as Qt writes one, with one line replaced: the PID (0), the application name (1) or
// the host name (2).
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

// The lock file a process leaves when it is killed while it holds Qt's lock: Qt's text with the PID of a process
// that has ended.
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

} // namespace

void SettingsFileTest::writes_in_quick_succession_are_each_read_back()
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

void SettingsFileTest::unknown_keys_of_any_form_are_kept_as_qt_keeps_them_data()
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

void SettingsFileTest::unknown_keys_of_any_form_are_kept_as_qt_keeps_them()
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

void SettingsFileTest::write_on_a_filling_disk_leaves_the_old_file_whole_data()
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

void SettingsFileTest::write_on_a_filling_disk_leaves_the_old_file_whole()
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

// The keys of the program's write number i whose values are not stored as that write stored them.
QStringList wrong_program_values(const QVariantMap &stored, int i)
{
    QStringList wrong;
    for (const auto &[key, value] : program_values(i))
        if (stored.value(key) != (value.metaType().id() == QMetaType::Bool ? QVariant(value.toString()) : value))
            wrong << key + '=' + stored.value(key).toString();
    return wrong;
}

// Why the file is not the store with a long value of length characters after the program's write number i, every
// value whole; empty when it is.
QString not_whole(const QString &file, int i, int length)
{
    const QVariantMap stored = read_back(file);
    QStringList wrong = wrong_program_values(stored, i);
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

void SettingsFileTest::write_on_a_disk_another_program_fills_never_leaves_a_cut_value()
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
        // The old file, the new one, Qt's locks and what the other program takes do not all fit at once. Where the
        // disk fills while Qt writes the long line and has room again for the next one, Qt 6.4 truncates the value
        // and reports no error; with the room changing hands every half millisecond, that happens within some
        // hundreds of writes.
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

void SettingsFileTest::failed_write_leaves_nothing_beside_the_old_file()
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

void SettingsFileTest::write_after_one_that_failed_elsewhere_takes_nothing_from_it()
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

void SettingsFileTest::long_settings_paths_are_written_wherever_qt_writes_them_data()
{
    QTest::addColumn<int>("length");
    // A path has at most 4095 characters (PATH_MAX less the NUL). Qt's lock file adds five (".lock"), and the
    // temporary name QSaveFile links the new file to while the old one still has the final name adds seven.
    for (const int length : {4000, 4086, 4087, 4088, 4089, 4090, 4091})
        QTest::addRow("%d characters", length) << length;
}

void SettingsFileTest::long_settings_paths_are_written_wherever_qt_writes_them()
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

void SettingsFileTest::write_on_a_fat_disk_lands_whole_and_again_within_two_seconds()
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

void SettingsFileTest::write_of_a_file_with_all_the_names_it_may_have_keeps_its_permissions()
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

void SettingsFileTest::write_cut_off_by_a_full_disk_leaves_the_old_file_whole_data()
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

void SettingsFileTest::write_cut_off_by_a_full_disk_leaves_the_old_file_whole()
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

void SettingsFileTest::write_lands_in_the_regular_file_the_kernel_opens_data()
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

void SettingsFileTest::write_lands_in_the_regular_file_the_kernel_opens()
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
    // A character device with /dev/null's major and minor numbers: a write that replaced it would replace no real
    // device.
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

void SettingsFileTest::write_after_one_cut_short_leaves_only_the_settings_file_data()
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

void SettingsFileTest::write_after_one_cut_short_leaves_only_the_settings_file()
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
    // The user's files beside the settings file stay, even those named as Qt's save files are, and so does a save
    // file that a crashed write of Qt's left: the two cannot be told apart.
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

void SettingsFileTest::what_is_no_file_at_the_new_files_names_never_stops_a_write_data()
{
    // What stands at the new file's names, or at the name of Qt's lock beside them, each "dir" or "pipe".
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("kinds");
    QTest::newRow("a folder at the new file's name") << QStringList{".new"} << QStringList{"dir"};
    QTest::newRow("a folder at the name of Qt's lock") << QStringList{".new.lock"} << QStringList{"dir"};
    QTest::newRow("a pipe at the name of Qt's lock") << QStringList{".new.lock"} << QStringList{"pipe"};
    QTest::newRow("folders at the first two names") << QStringList{".new", ".new1.lock"} << QStringList{"dir", "dir"};
}

void SettingsFileTest::what_is_no_file_at_the_new_files_names_never_stops_a_write()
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

void SettingsFileTest::write_keeps_the_permissions_and_owner_of_the_file_data()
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

void SettingsFileTest::write_keeps_the_permissions_and_owner_of_the_file()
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

void SettingsFileTest::repeated_writes_of_a_store_with_a_long_value_keep_the_memory_of_the_first()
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
namespace {

// One round of another program that saves the settings file in place, as some editors do: it opens the file with
// O_TRUNC and writes text to it in 4 KiB pieces.
std::function<void()> rewrite_in_place(const QString &file, const QByteArray &text)
{
    return [name = QFile::encodeName(file), text] {
        const int fd = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        for (qsizetype done = 0; fd >= 0 && done < text.size(); done += 4096)
            if (::write(fd, text.constData() + done, size_t(std::min<qsizetype>(4096, text.size() - done))) < 0)
                break;
        if (fd >= 0)
            ::close(fd);
    };
}

} // namespace

void SettingsFileTest::write_while_another_program_rewrites_the_file_in_place_never_crashes()
{
    // The check reads the old file's long line while the other program truncates it. A read of a mapped file
    // raises SIGBUS there.
    constexpr int length = 100'000;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Hourwell.conf"));
    QVERIFY(write_store_with_a_long_value(file, length));
    const QByteArray theirs = file_contents(file);
    int landed = 0, refused = 0;
    {
        const OtherProgram other(rewrite_in_place(file, theirs));
        for (int i = 0; i < 300; ++i) {
            ++(replace_settings_file(file, program_values(i)) == SettingsWrite::Written ? landed : refused);
            QCOMPARE(entries_beneath(folder.path()), QStringList{"Hourwell.conf"});
        }
        qInfo("%d writes landed and %d failed while the other program saved the file %d times", landed, refused,
              other.rounds());
    }
    // Once the other program is done, the program goes on writing. The long value is not checked: a write may have
    // landed whatever Qt read of a file that was half written at the time.
    QCOMPARE(replace_settings_file(file, program_values(300)), SettingsWrite::Written);
    QCOMPARE(wrong_program_values(read_back(file), 300), QStringList());
    QCOMPARE(entries_beneath(folder.path()), QStringList{"Hourwell.conf"});
}

void SettingsFileTest::write_leaves_a_file_another_program_changed_meanwhile_data()
{
    // How another program changes the settings file while Qt writes the new one.
    QTest::addColumn<QString>("change");
    QTest::newRow("rewritten in place") << "in place";
    QTest::newRow("rewritten in place with the same text") << "same text";
    QTest::newRow("replaced by a rename") << "rename";
    QTest::newRow("made where there was none") << "made";
}

void SettingsFileTest::write_leaves_a_file_another_program_changed_meanwhile()
{
    QFETCH(QString, change);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Hourwell.conf"));
    const QByteArray name = QFile::encodeName(path);
    if (change != "made") {
        QVERIFY(write_file(path, _small_store));
        // An mtime in the past, so that a rewrite with the same text shows in the mtime even on a coarse clock.
        const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
        QVERIFY(::utimensat(AT_FDCWD, name.constData(), times, 0) == 0);
    }
    const QByteArray theirs =
        change == "same text" ? _small_store : QByteArray("[%General]\nBirthday=2001-09-30\nSex=FEMALE\n");
    const auto other_program = [&] {
        if (change == "rename")
            QVERIFY(write_file(path + ".saved", theirs) &&
                    ::rename(QFile::encodeName(path + ".saved").constData(), name.constData()) == 0);
        else
            QVERIFY(write_file(path, theirs));
    };

    QCOMPARE(replace_settings_file(path, {{"General/Sex", "MALE"}, {"General/Birthday", "1961-04-12"}}, other_program),
             SettingsWrite::NotWritten);
    QCOMPARE(file_contents(path), theirs);
    QCOMPARE(entries_beneath(folder.path()), QStringList{"Hourwell.conf"});
    // The next write merges into that program's file.
    QCOMPARE(replace_settings_file(path, {{"General/Sex", "MALE"}}), SettingsWrite::Written);
    QCOMPARE(read_back(path).value("General/Birthday").toString(),
             change == "same text" ? QStringLiteral("1990-05-17") : QStringLiteral("2001-09-30"));
}

HOURWELL_TEST_MAIN(SettingsFileTest)
#include "tst_settings_file.moc"
