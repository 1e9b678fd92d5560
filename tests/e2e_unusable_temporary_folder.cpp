// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The real program in an X server with a temporary folder it cannot use, driven by keys as a person would: its
// settings writes need no temporary folder, so the start-up write, a change and quit all reach the file, and
// nothing appears in the temporary or the runtime folder.
#include "app/Hourwell.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <memory>

using namespace hourwell;
using namespace hourwell::test;

namespace {

enum class Temporary { FullDisk, ReadOnly, Missing };

// A row's temporary folder and the working folder that goes with it, for this object's lifetime.
struct Folders
{
    QString temporary;
    QString working; // empty: the program's own
    QString skip;    // why the row cannot be set up here
    std::unique_ptr<SmallDisk> disk;
    std::unique_ptr<ReadOnlyFolder> read_only;
};

// Makes the folders of the kind in home; false when a step that should work failed.
bool set_up(Temporary kind, const QString &home, Folders *folders)
{
    folders->temporary = home + "/tmp";
    if (kind == Temporary::FullDisk) {
        folders->disk = std::make_unique<SmallDisk>(64);
        folders->skip = folders->disk->problem;
        folders->temporary = folders->disk->dir.path();
        return !folders->disk->mounted || folders->disk->leave_free(0);
    }
    if (kind == Temporary::ReadOnly) {
        folders->read_only = std::make_unique<ReadOnlyFolder>(folders->temporary);
        folders->skip = folders->read_only->problem();
        return !folders->skip.isEmpty() || folders->read_only->lock();
    }
    folders->temporary = home + "/no such folder";
    // A read-only working folder holding the icon, like the program's own; where none can be made read-only (root
    // who may not mount), /proc, in which no one can create a file.
    folders->working = home + "/work";
    folders->read_only = std::make_unique<ReadOnlyFolder>(folders->working);
    if (!folders->read_only->problem().isEmpty()) {
        folders->working = QStringLiteral("/proc");
        return true;
    }
    const QString icon = _app_name + ".icns";
    return QFile::copy(QFileInfo(binary_path()).dir().filePath(icon), folders->working + '/' + icon) &&
           folders->read_only->lock();
}

} // namespace

Q_DECLARE_METATYPE(Temporary)

class UnusableTemporaryFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { HOURWELL_REQUIRE_X_SERVER_AND_BINARY(); }
    void start_change_and_quit_store_without_a_usable_temporary_folder_data();
    void start_change_and_quit_store_without_a_usable_temporary_folder();
};

void UnusableTemporaryFolderTest::start_change_and_quit_store_without_a_usable_temporary_folder_data()
{
    QTest::addColumn<Temporary>("temporary");
    QTest::newRow("on a full disk") << Temporary::FullDisk;
    QTest::newRow("read-only") << Temporary::ReadOnly;
    // A missing temporary folder leaves Qt's temporary path empty, which names the working folder.
    QTest::newRow("missing, started from a read-only folder") << Temporary::Missing;
}

void UnusableTemporaryFolderTest::start_change_and_quit_store_without_a_usable_temporary_folder()
{
    QFETCH(Temporary, temporary);
    QTemporaryDir home;
    const QString runtime = home.filePath("runtime");
    QVERIFY(QDir().mkpath(runtime) &&
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    Folders folders;
    QVERIFY(set_up(temporary, home.path(), &folders));
    if (!folders.skip.isEmpty())
        QSKIP(qPrintable(folders.skip));
    const QStringList temporary_before = entries_beneath(folders.temporary);
    const QString settings = child_settings_file(home.path());
    {
        QSettings fixture(settings, QSettings::IniFormat);
        fixture.setValue("General/ShowHelp", false);
        fixture.setValue("General/Birthday", "1990-05-17");
        fixture.setValue("General/Sex", "female"); // the start-up write stores it as the program names it
    }

    QProcessEnvironment environment;
    environment.insert("TMPDIR", folders.temporary);
    environment.insert("XDG_RUNTIME_DIR", runtime);
    Program program(home.path(), environment, {}, {}, folders.working);
    const QString wid = wait_for_window("Hourwell v7.8");
    QVERIFY2(!wid.isEmpty(), "the main window did not appear");
    QVERIFY2(wait_for_stored(settings, "Sex=FEMALE"), "the start-up write did not land");
    // From the checked sex to the year of the birth date, typed over; the debounced write follows.
    QVERIFY(press_keys(wid, {"Tab", "1", "9", "8", "0"}));
    QVERIFY2(wait_for_stored(settings, "Birthday=1980-05-17"), "the debounced write did not land");
    // Back through the date's sections to the sex, then Male, and Ctrl+Q long before the debounced write is due,
    // so that only quit's write can store it.
    QVERIFY(press_keys(wid, {"shift+Tab", "shift+Tab", "Down"}));
    QVERIFY2(!wait_for_stored(settings, "Sex=MALE", 0), "the debounced write came before quit");
    QVERIFY(press_keys({}, {"ctrl+q"}));
    QVERIFY2(ended(program.process), "Ctrl+Q did not end the program");
    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process.exitCode(), 0);

    const QSettings stored(settings, QSettings::IniFormat);
    QCOMPARE(stored.value("General/Sex").toString(), QStringLiteral("MALE"));
    QCOMPARE(stored.value("General/Birthday").toString(), QStringLiteral("1980-05-17"));
    QCOMPARE(QDir(QFileInfo(settings).path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{_app_name + ".conf"});
    QCOMPARE(entries_beneath(folders.temporary), temporary_before);
    QCOMPARE(QFileInfo::exists(folders.temporary), temporary != Temporary::Missing);
    QCOMPARE(entries_beneath(runtime), QStringList());
    QVERIFY2(!QFile::exists(home.filePath("Hourwell.log")), "nothing was reported");
}

HOURWELL_TEST_MAIN(UnusableTemporaryFolderTest)
#include "e2e_unusable_temporary_folder.moc"
