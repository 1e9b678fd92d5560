// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The uninstall command in a temporary folder with a fake trash tool and with the real trash-cli (whose Trash
// lies in the sandbox home), and the about box.
#include "app/Hourwell.h"
#include "app/MainWindow.h"
#include "commands/uninstall.h"
#include "tests/testsupport.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <unistd.h>

using namespace hourwell;

namespace {

// Answers every message box in turn with the next of the given buttons (Escape once they run out) and
// keeps what each box showed, as "question: text" or "critical: text".
class BoxAnswers
{
public:
    // Starts polling at once, every 10 ms. The timer also fires inside a message box's own modal
    // event loop, so boxes opened by a blocking call such as uninstall still get their answers
    // while that call waits.
    explicit BoxAnswers(QList<QMessageBox::StandardButton> answers) : answers(std::move(answers))
    {
        // With poll as the context object, the connection ends when poll is destroyed. Since poll
        // is declared after answers, it is destroyed first, so the lambda never runs on a
        // half-destroyed object.
        QObject::connect(&poll, &QTimer::timeout, &poll, [this] { answer(); });
        poll.start(10);
    }

    // One entry per box, in the order the boxes appeared. Tests compare its size to count how many
    // boxes were shown.
    QStringList seen;

private:
    void answer()
    {
        // Any modal window that is not a message box is closed unrecorded, so it cannot hold up
        // the call under test.
        QWidget *modal = QApplication::activeModalWidget();
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            if (modal)
                modal->close();
            return;
        }
        // The poll fires again while a clicked box is still closing. Without this mark, the same
        // box would be recorded twice and would use up a second answer.
        if (box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        // The icon tells a question from an error, so tests can check the kind of each box along
        // with its text.
        const char *kind = box->icon() == QMessageBox::Question   ? "question: "
                           : box->icon() == QMessageBox::Critical ? "critical: "
                                                                  : "other: ";
        seen << QString::fromLatin1(kind) + box->text();
        // takeFirst uses up the answer even if the box lacks that button. In that case button()
        // gives null and the box is rejected, as Escape would. For example, with {Yes, Ok, No} the
        // first box gets Yes, an error box in between gets Ok, and the next question gets No.
        QAbstractButton *button = answers.isEmpty() ? nullptr : box->button(answers.takeFirst());
        if (button)
            button->click();
        else
            box->reject();
    }

    // Answers still to give, front first. Every box seen removes one, whether or not its button
    // exists.
    QList<QMessageBox::StandardButton> answers;
    QTimer poll;
};

// A failing QVERIFY returns only from this helper. The failure is recorded, but the calling test
// goes on to its next line.
void write_file(const QString &path, const QByteArray &content = "data\n")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// QFile::link makes a symbolic link here, and the target need not exist. This is how the dangling
// links are made.
void make_link(const QString &target, const QString &link)
{
    QVERIFY(QFile::link(target, link));
}

// QFileInfo::exists follows links, so it is false for a dangling link. The isSymLink check makes
// such a link still count as present.
bool entry_exists(const QString &path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// A file that not even root can delete: immutable (chattr +i) where the file system allows it, else in a
// read-only folder for an ordinary user. The destructor undoes either.
class Unremovable
{
public:
    // A zero exit status from chattr means the flag was set. Otherwise an ordinary user falls back
    // to a read-only parent folder, since removing an entry needs write access to its folder. Root
    // ignores folder permissions, so for root without chattr, how stays None and works() is false.
    explicit Unremovable(const QString &path) : path(path)
    {
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0) {
            how = Immutable;
        } else if (::geteuid() != 0) {
            // The parent folder's permissions are saved first so the destructor can put them back
            // exactly.
            folder_permissions = QFile::permissions(QFileInfo(path).path());
            // Read and execute still let the walk list and enter the folder, but no entry can be
            // added to or removed from it.
            QFile::setPermissions(QFileInfo(path).path(), QFile::ReadOwner | QFile::ExeOwner);
            how = ReadOnlyFolder;
        }
    }
    // The guard is a local of the test, so it runs before cleanup() drops the temporary folder.
    // This undoes the lock in time for that removal.
    ~Unremovable()
    {
        if (how == Immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
        else if (how == ReadOnlyFolder)
            QFile::setPermissions(QFileInfo(path).path(), folder_permissions);
    }
    // Tests skip when this is false, because then nothing keeps the file from being removed.
    bool works() const { return how != None; }

private:
    // Records which of the two locks was applied, so the destructor undoes only that one.
    enum { None, Immutable, ReadOnlyFolder } how = None;
    QString path;
    QFile::Permissions folder_permissions;
};

// Points the program's log path elsewhere for this object's lifetime.
class LogPathAs
{
public:
    // The copy of the global logfile is taken before the change and restored when the object goes
    // out of scope, even when a test returns early on a failure.
    explicit LogPathAs(const QString &path) : saved(logfile) { logfile = path; }
    ~LogPathAs() { logfile = saved; }
    // With no copies, the saved path is restored exactly once.
    Q_DISABLE_COPY_MOVE(LogPathAs)

private:
    QString saved;
};

// Makes the log file exist (as an earlier run's log would) or not.
void put_log_file(const QString &path, bool present)
{
    // mkpath comes first because a relative log path such as "-v/Hourwell.log" names a folder that
    // may not exist yet.
    if (present) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        write_file(path, "an earlier record\n");
    } else {
        // Removing a file that is already gone just returns false. The check below is what
        // confirms the wanted state.
        QFile::remove(path);
    }
    QCOMPARE(QFileInfo::exists(path), present);
}

// A question box's text starts with this span, a newline and this exact indentation. The expected
// texts are compared character for character, blanks included.
const QString question_start = QStringLiteral("question: <span style=\"font-size: 14pt;\">\n                ");

} // namespace

// init() gives every test function, and every data row, its own temporary folder and a new window.
// cleanup() removes both afterwards.
class TestUninstall : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this before each test function and each row of a _data table.
    void init();
    void cleanup();

    void about_box_shows_title_with_version_and_about_text();

    void removal_removes_folders_files_and_links_but_not_what_links_point_to();
    void removal_of_a_linked_folder_removes_only_the_link_data();
    void removal_of_a_linked_folder_removes_only_the_link();
    void removal_goes_on_past_an_entry_it_cannot_remove();
    void folder_swapped_for_a_link_during_the_removal_leaves_the_outside_alone_data();
    void folder_swapped_for_a_link_during_the_removal_leaves_the_outside_alone();

    void yes_removes_the_bundle_and_asks_about_the_preferences();
    void no_to_the_first_question_removes_nothing_and_shows_nothing();
    void entry_that_cannot_be_removed_is_reported_before_the_log_goes_to_the_trash();
    void missing_bundle_reports_not_found_and_still_asks_about_the_preferences();
    void missing_preferences_file_means_no_second_question_and_quit_writes_it_anew();
    void trash_gets_only_the_existing_paths_each_absolute_data();
    void trash_gets_only_the_existing_paths_each_absolute();
    void trash_gets_the_existing_paths_absolute_and_quit_then_writes_nothing_data();
    void trash_gets_the_existing_paths_absolute_and_quit_then_writes_nothing();
    void retry_due_when_the_preferences_go_to_the_trash_writes_nothing();
    void real_trash_takes_the_preferences_and_quit_writes_nothing_data();
    void real_trash_takes_the_preferences_and_quit_writes_nothing();
    void trash_failure_is_reported_and_settings_are_still_written_data();
    void trash_failure_is_reported_and_settings_are_still_written();

private:
    // The bundle in apps: files, a hidden file, subfolders, links to a file and a folder outside it and a
    // dangling link.
    void make_bundle();
    // A fake trash tool: records its arguments one per line, then runs action.
    QString make_trash_tool(const QByteArray &action);
    // The record's name has a blank, and the temporary folder's name has one too. The script must
    // therefore quote the path.
    QString record() const { return tmp->filePath(QStringLiteral("trash arguments.txt")); }
    QStringList recorded_arguments() const;

    // Held by pointer so init() can make a new folder for each test and cleanup() can drop it.
    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<MainWindow> w;
    QString apps;
    QString bundle;
    QString outside_file;
    QString outside_dir;
    QString trash_dir;
    // The window's own settings file. The preference tests trash it, remove it or expect it to be
    // written again.
    QString pref;
};

void TestUninstall::init()
{
    // The blank in "un install" puts a space into every path the tests use, so quoting in the
    // commands under test is exercised.
    tmp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/un install XXXXXX"));
    QVERIFY(tmp->isValid());
    apps = tmp->filePath(QStringLiteral("Applications"));
    bundle = apps + QStringLiteral("/Hourwell.app");
    outside_file = tmp->filePath(QStringLiteral("outside.txt"));
    outside_dir = tmp->filePath(QStringLiteral("outside folder"));
    trash_dir = tmp->filePath(QStringLiteral("Trash"));
    // outside_dir and outside_file lie beside the bundle as link targets. The removal tests check
    // that they survive.
    QVERIFY(QDir().mkpath(apps));
    QVERIFY(QDir().mkpath(outside_dir));
    QVERIFY(QDir().mkpath(trash_dir));
    write_file(outside_file);
    write_file(outside_dir + QStringLiteral("/kept.txt"));

    // The window is made after the folders exist. Syncing writes its settings, so pref names an
    // existing file from the start.
    w = std::make_unique<MainWindow>();
    w->settings->sync();
    pref = w->settings->fileName();
    QVERIFY(QFileInfo::exists(pref));
    QVERIFY2(pref.contains(' '), qPrintable(pref)); // the organisation name puts a blank in the path
}

void TestUninstall::cleanup()
{
    // The swap test's hook captures its locals by reference. Clearing it here keeps a later
    // removal from calling into a test that has already returned.
    set_removal_hook({});
    w.reset();
    tmp.reset();
}

void TestUninstall::make_bundle()
{
    QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")));
    QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Contents/Resources")));
    QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Contents/Frameworks/empty")));
    write_file(bundle + QStringLiteral("/Contents/Info.plist"));
    write_file(bundle + QStringLiteral("/Contents/MacOS/Hourwell"));
    write_file(bundle + QStringLiteral("/Contents/Resources/Hourwell.icns"));
    write_file(bundle + QStringLiteral("/Contents/Resources/.hidden"));
    make_link(outside_file, bundle + QStringLiteral("/Contents/Resources/outside link"));
    make_link(outside_dir, bundle + QStringLiteral("/Contents/folder link"));
    // "nothing here" is never created, so this link dangles.
    make_link(tmp->filePath(QStringLiteral("nothing here")), bundle + QStringLiteral("/Contents/dangling"));
}

QString TestUninstall::make_trash_tool(const QByteArray &action)
{
    // Each call writes the same path, so a test's last tool replaces any earlier one.
    const QString tool = tmp->filePath(QStringLiteral("fake trash"));
    const QByteArray rec = QFile::encodeName(record());
    QFile f(tool);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // ": >" empties the record first. A run with no arguments then leaves an empty file, which
    // recorded_arguments reads as an empty list, while a missing file means the tool never ran.
    // The record path sits in single quotes so its blanks keep it one word, and printf puts each
    // argument on its own line.
    f.write("#!/bin/sh\n: > '" + rec + "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + rec + "'; done\n" +
            action + '\n');
    f.close();
    // The script is only run through its executable bit and the #! line, so the owner's execute
    // permission is required.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return tool;
}

// A missing record gives a marker string instead of an empty list. A QCOMPARE against the expected
// arguments then fails with a readable cause.
QStringList TestUninstall::recorded_arguments() const
{
    QFile f(record());
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("(the tool did not run)")};
    // SkipEmptyParts drops the empty piece after the final newline, so two recorded arguments give
    // a list of two.
    return QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

void TestUninstall::about_box_shows_title_with_version_and_about_text()
{
    QString title;
    QString text;
    QString shown;
    // The handler reads the box while it is showing, then closes it so about() returns.
    test::when_modal([&](QWidget *modal) {
        title = modal->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            text = box->text();
        // qt_msgbox_label is the object name of the message box's own text label. Rendering its
        // HTML through QTextDocument gives the plain text a user reads.
        if (auto *label = modal->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            QTextDocument rendered;
            rendered.setHtml(label->text());
            shown = rendered.toPlainText();
        }
        modal->close();
    });
    w->about();
    QCOMPARE(title, QStringLiteral("About Hourwell v7.8"));
    QVERIFY(!_about_text.isEmpty());
    QCOMPARE(text, _about_text);
    // Each "<br>" starts a line; the newline after it shows as a blank at the next line's start.
    const QStringList lines = shown.split('\n');
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.first(), QStringLiteral("Hourwell is by Hourwell Developers."));
    QCOMPARE(lines.last().trimmed(), QStringLiteral("License: MIT License"));
}

// The bundle holds a link to a file, a link to a folder and a dangling link. Only the links may
// go, not what they point to.
void TestUninstall::removal_removes_folders_files_and_links_but_not_what_links_point_to()
{
    make_bundle();
    QVERIFY(remove_recursively(bundle));
    QVERIFY(!entry_exists(bundle));
    QVERIFY(QFileInfo::exists(outside_file));
    // entries_beneath lists paths relative to the folder. Only kept.txt left means the folder link
    // was not followed into outside_dir.
    QCOMPARE(test::entries_beneath(outside_dir), QStringList{QStringLiteral("kept.txt")});
}

// A trailing slash makes a path through a link name the link's target folder. Each row checks that
// the removal still takes only the link.
void TestUninstall::removal_of_a_linked_folder_removes_only_the_link_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("the link's name") << QString();
    QTest::newRow("with a trailing slash") << QStringLiteral("/");
    QTest::newRow("with two trailing slashes") << QStringLiteral("//");
}

void TestUninstall::removal_of_a_linked_folder_removes_only_the_link()
{
    QFETCH(QString, ending);
    const QString link = apps + QStringLiteral("/linked.app");
    make_link(outside_dir, link);
    // The slashes are added only for the call. The check below uses the bare link path.
    QVERIFY(remove_recursively(link + ending));
    QVERIFY(!entry_exists(link));
    QCOMPARE(test::entries_beneath(outside_dir), QStringList{QStringLiteral("kept.txt")});
}

void TestUninstall::removal_goes_on_past_an_entry_it_cannot_remove()
{
    make_bundle();
    const QString locked = bundle + QStringLiteral("/Contents/Frameworks/locked");
    write_file(locked);
    Unremovable guard(locked);
    // QSKIP ends the test without a failure and reports it as skipped.
    if (!guard.works())
        QSKIP("neither chattr +i nor a read-only folder can keep a file from being removed here");

    // A false result is expected because one entry stayed, even though the walk carried on past
    // it.
    QVERIFY(!remove_recursively(bundle));
    // Frameworks comes before the other entries, so they were reached after the failure.
    QCOMPARE(test::entries_beneath(bundle),
             (QStringList{QStringLiteral("Contents"), QStringLiteral("Contents/Frameworks"),
                          QStringLiteral("Contents/Frameworks/locked")}));
    QVERIFY(QFileInfo::exists(outside_file));
}

void TestUninstall::folder_swapped_for_a_link_during_the_removal_leaves_the_outside_alone_data()
{
    // The walk takes a folder's entries in name order: Frameworks before Resources.
    QTest::addColumn<QString>("swap_when_entering");
    // The hook receives each folder's path as the walk enters it. The row's suffix picks the
    // folder at which the swap happens.
    QTest::newRow("swapped after its folder was read") << QStringLiteral("/Contents/Frameworks");
    QTest::newRow("swapped just before the walk enters it") << QStringLiteral("/Contents/Resources");
    QTest::newRow("swapped while the walk is inside it") << QStringLiteral("/Contents/Resources/sub");
}

// While the removal walks the bundle, Resources is renamed away and a link to the lure folder put
// in its place. The test expects the lure's entries and contents to come through unchanged.
void TestUninstall::folder_swapped_for_a_link_during_the_removal_leaves_the_outside_alone()
{
    QFETCH(QString, swap_when_entering);
    make_bundle();
    const QString resources = bundle + QStringLiteral("/Contents/Resources");
    QVERIFY(QDir().mkpath(resources + QStringLiteral("/sub")));
    write_file(resources + QStringLiteral("/sub/deep.txt"));
    // Outside, the same names as in Resources: a walk that goes by path removes these once the link is in.
    const QString lure = tmp->filePath(QStringLiteral("lure"));
    QVERIFY(QDir().mkpath(lure + QStringLiteral("/sub")));
    const QStringList lure_files = {QStringLiteral("Hourwell.icns"), QStringLiteral(".hidden"),
                                    QStringLiteral("sub/deep.txt")};
    for (const QString &name : lure_files)
        write_file(lure + '/' + name, "outside\n");
    const QStringList lure_before = test::entries_beneath(lure);

    bool swapped = false;
    // The hook runs at each folder the walk enters. swapped limits the swap to one, at the folder
    // the row names.
    set_removal_hook([&](const QString &folder) {
        if (swapped || folder != bundle + swap_when_entering)
            return;
        // swapped turns true only when both the rename and the new link succeed. The QVERIFY below
        // thus also proves the hook fired at the named folder.
        swapped = QDir().rename(resources, tmp->filePath(QStringLiteral("moved away"))) && QFile::link(lure, resources);
    });
    // Yes to the removal and No to the preferences, so the trash tool is not needed.
    BoxAnswers answers({QMessageBox::Yes, QMessageBox::No});
    w->uninstall(apps, make_trash_tool("exit 0"));

    QVERIFY(swapped);
    // Same entry names as before and, checked below, the same bytes. Nothing outside was removed
    // or rewritten.
    QCOMPARE(test::entries_beneath(lure), lure_before);
    for (const QString &name : lure_files) {
        QFile kept(lure + '/' + name);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("outside\n"));
    }
    QVERIFY(!entry_exists(bundle));
    // A third entry would be an error box reporting an entry that could not be removed.
    QCOMPARE(answers.seen.size(), 2); // both questions and no failure message between them
    QVERIFY(answers.seen.at(1).contains(QStringLiteral("preferences file")));
}

// No to the second question, so the tool never runs and no record file appears. writePreferences
// stays true, so settings are still written on quitting.
void TestUninstall::yes_removes_the_bundle_and_asks_about_the_preferences()
{
    make_bundle();
    const QString tool = make_trash_tool("exit 0");
    BoxAnswers answers({QMessageBox::Yes, QMessageBox::No});
    w->uninstall(apps, tool);

    QCOMPARE(answers.seen,
             (QStringList{question_start + QStringLiteral("Do you want to remove Hourwell from this computer?</span>"),
                          question_start +
                              QStringLiteral("Do you want to send Hourwell's preferences file to the Trash?</span>")}));
    QVERIFY(!entry_exists(bundle));
    QVERIFY(QFileInfo::exists(outside_file));
    QVERIFY(!QFileInfo::exists(record()));
    QVERIFY(w->writePreferences);
}

// Even after No to the removal, the preferences question still comes. The bundle is compared entry
// by entry with its state before.
void TestUninstall::no_to_the_first_question_removes_nothing_and_shows_nothing()
{
    make_bundle();
    const QStringList before = test::entries_beneath(bundle);
    BoxAnswers answers({QMessageBox::No, QMessageBox::No});
    w->uninstall(apps, make_trash_tool("exit 0"));

    QCOMPARE(answers.seen.size(), 2);
    QVERIFY(answers.seen.at(1).contains(QStringLiteral("preferences file")));
    QCOMPARE(test::entries_beneath(bundle), before);
    QVERIFY(!QFileInfo::exists(record()));
}

// The tool moves each argument into trash_dir. Finding the log there proves it was handed over,
// and its content shows the error had been logged before that.
void TestUninstall::entry_that_cannot_be_removed_is_reported_before_the_log_goes_to_the_trash()
{
    make_bundle();
    const QString locked = bundle + QStringLiteral("/Contents/Resources/locked");
    write_file(locked);
    Unremovable guard(locked);
    if (!guard.works())
        QSKIP("neither chattr +i nor a read-only folder can keep a file from being removed here");
    const QByteArray trash = QFile::encodeName(trash_dir);
    // Yes to the removal, Ok to the error box, Yes to sending the preferences to the trash.
    BoxAnswers answers({QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Yes});
    w->uninstall(apps, make_trash_tool("for a in \"$@\"; do mv -- \"$a\" '" + trash + "/'; done"));

    QCOMPARE(answers.seen.size(), 3);
    QVERIFY(answers.seen.at(0).contains(QStringLiteral("from this computer?")));
    QVERIFY2(answers.seen.at(1).startsWith(QStringLiteral("critical: ")) &&
                 answers.seen.at(1).endsWith("Cannot remove file \"" + bundle + "\"."),
             qPrintable(answers.seen.at(1)));
    QVERIFY(answers.seen.at(2).contains(QStringLiteral("preferences file")));
    QCOMPARE(test::entries_beneath(bundle),
             (QStringList{QStringLiteral("Contents"), QStringLiteral("Contents/Resources"),
                          QStringLiteral("Contents/Resources/locked")}));

    // The tool moved the log, so it existed with the message in it when the tool ran.
    QFile moved_log(trash_dir + QStringLiteral("/Hourwell.log"));
    QVERIFY(moved_log.open(QIODevice::ReadOnly));
    QVERIFY(moved_log.readAll().contains(QFile::encodeName("Cannot remove file \"" + bundle + "\".")));
    // Once the preferences have gone to the trash, the window is expected not to write them again.
    QVERIFY(!w->writePreferences);
}

// make_bundle is not called, so apps is empty when the removal looks for the bundle.
void TestUninstall::missing_bundle_reports_not_found_and_still_asks_about_the_preferences()
{
    BoxAnswers answers({QMessageBox::Yes, QMessageBox::Ok, QMessageBox::No});
    w->uninstall(apps, make_trash_tool("exit 0"));

    QCOMPARE(answers.seen.size(), 3);
    QVERIFY2(answers.seen.at(1).startsWith(QStringLiteral("critical: ")) &&
                 answers.seen.at(1).endsWith("Hourwell.app was not found in " + apps + '.'),
             qPrintable(answers.seen.at(1)));
    QVERIFY(answers.seen.at(2).contains(QStringLiteral("preferences file")));
    QVERIFY(QFileInfo::exists(outside_file));
}

void TestUninstall::missing_preferences_file_means_no_second_question_and_quit_writes_it_anew()
{
    make_bundle();
    QVERIFY(QFile::remove(pref));
    // Two Yes answers are queued but only one box appears. The second answer is left unused.
    BoxAnswers answers({QMessageBox::Yes, QMessageBox::Yes});
    w->uninstall(apps, make_trash_tool("exit 0"));

    QCOMPARE(answers.seen.size(), 1);
    QVERIFY(!entry_exists(bundle));
    QVERIFY(!QFileInfo::exists(record()));
    QVERIFY(w->writePreferences);
    // After the removal, quitting and syncing must create the preferences file again from the
    // window's settings.
    w->quit_app();
    w->settings->sync();
    QVERIFY(QFileInfo::exists(pref));
}

// Rows use "<tmp>" so the data needs no real path. The test function fills it in on both sides.
void TestUninstall::trash_gets_only_the_existing_paths_each_absolute_data()
{
    // "<tmp>" is the test's folder, which is also the working folder of the call.
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("expected");
    const QString conf = QStringLiteral("<tmp>/prefs.conf");
    const QString log = QStringLiteral("<tmp>/Hourwell.log");
    const QString missing = QStringLiteral("<tmp>/missing");
    QTest::newRow("both exist") << QStringList{conf, log} << QStringList{conf, log};
    QTest::newRow("log missing") << QStringList{conf, missing} << QStringList{conf};
    QTest::newRow("preferences missing") << QStringList{missing, log} << QStringList{log};
    QTest::newRow("neither exists") << QStringList{missing, missing + '2'} << QStringList{};
    QTest::newRow("order kept") << QStringList{log, conf} << QStringList{log, conf};
    // A relative "-v/..." becomes "<tmp>/-v/...", and an absolute path cannot be read as an
    // option.
    QTest::newRow("relative, one looking like an option")
        << QStringList{QStringLiteral("prefs.conf"), QStringLiteral("-v/Hourwell.log")}
        << QStringList{conf, QStringLiteral("<tmp>/-v/Hourwell.log")};
    // A dangling link counts as existing, so the link itself, not its missing target, is passed
    // on.
    QTest::newRow("dangling link counts")
        << QStringList{QStringLiteral("<tmp>/dangling")} << QStringList{QStringLiteral("<tmp>/dangling")};
}

void TestUninstall::trash_gets_only_the_existing_paths_each_absolute()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, expected);
    write_file(tmp->filePath(QStringLiteral("prefs.conf")));
    write_file(tmp->filePath(QStringLiteral("Hourwell.log")));
    QVERIFY(QDir().mkpath(tmp->filePath(QStringLiteral("-v"))));
    write_file(tmp->filePath(QStringLiteral("-v/Hourwell.log")));
    make_link(tmp->filePath(QStringLiteral("nothing here")), tmp->filePath(QStringLiteral("dangling")));
    // The working folder is changed so relative rows resolve inside tmp. It is restored before the
    // QCOMPARE, which returns early on failure.
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tmp->path()));
    // replaceInStrings changes the list in place and returns it, so the fetched list is passed on
    // already filled in.
    const QStringList found = existing_absolute_paths(given.replaceInStrings(QStringLiteral("<tmp>"), tmp->path()));
    QDir::setCurrent(working);
    QCOMPARE(found, expected.replaceInStrings(QStringLiteral("<tmp>"), tmp->path()));
}

void TestUninstall::trash_gets_the_existing_paths_absolute_and_quit_then_writes_nothing_data()
{
    QTest::addColumn<QString>("log"); // relative to the working folder; empty for the program's own path
    QTest::addColumn<bool>("log_present");
    QTest::newRow("no log file yet") << QString() << false;
    QTest::newRow("log file exists") << QString() << true;
    QTest::newRow("relative log path that looks like an option") << QStringLiteral("-v/Hourwell.log") << true;
}

void TestUninstall::trash_gets_the_existing_paths_absolute_and_quit_then_writes_nothing()
{
    QFETCH(QString, log);
    QFETCH(bool, log_present);
    // An empty column sets logfile to itself, which is no change, but the old value is still
    // restored at the end.
    LogPathAs log_path(log.isEmpty() ? logfile : log);
    // With a relative logfile, the file is made relative to the current working folder.
    put_log_file(logfile, log_present);
    const QByteArray trash = QFile::encodeName(trash_dir);
    // The tool exits with 1 as soon as one move fails. A path that cannot be moved thus shows as a
    // failed tool.
    const QString tool = make_trash_tool("for a in \"$@\"; do mv -- \"$a\" '" + trash + "/' || exit 1; done\nexit 0");
    // No to the removal, Yes to sending the preferences to the trash.
    BoxAnswers answers({QMessageBox::No, QMessageBox::Yes});
    w->uninstall(apps, tool);

    QCOMPARE(answers.seen.size(), 2);
    QStringList expected{pref};
    // absoluteFilePath leaves an absolute path as it is and joins a relative one to the working
    // folder. The tool must receive it in that absolute form.
    if (log_present)
        expected << QDir::current().absoluteFilePath(logfile);
    QCOMPARE(recorded_arguments(), expected);
    QVERIFY(!w->writePreferences);
    QVERIFY(!QFileInfo::exists(pref));
    w->quit_app();
    w->settings->sync();
    // Destroying the window must not write the file back either.
    w.reset();
    QVERIFY(!QFileInfo::exists(pref));
}

void TestUninstall::retry_due_when_the_preferences_go_to_the_trash_writes_nothing()
{
    // Another process holds the settings lock, so the write of a change waits for its retry.
    test::LockOfAnotherWriter other(pref, -1);
    QVERIFY(other.held);
    // The date change gives the window something to write. Because the lock is held, the write is
    // expected to wait for the retry timer.
    w->dateEditBirthdate->setDate(QDate(1961, 4, 12));
    w->write_settings();
    QVERIFY(w->settings_retry_timer && w->settings_retry_timer->isActive());
    const QByteArray trash = QFile::encodeName(trash_dir);
    BoxAnswers answers({QMessageBox::No, QMessageBox::Yes});
    w->uninstall(apps, make_trash_tool("for a in \"$@\"; do mv -- \"$a\" '" + trash + "/' || exit 1; done"));
    QCOMPARE(answers.seen.size(), 2);
    QVERIFY(!w->writePreferences);
    QVERIFY(!QFileInfo::exists(pref));

    // With the lock free, a pending retry would now succeed. The spy watches for a write through
    // the retry interval plus a second.
    other.release();
    QSignalSpy writes(w.get(), &MainWindow::settings_written);
    // wait returns false when the time runs out without the signal, which is the expected outcome.
    QVERIFY2(!writes.wait(_settings_retry_milliseconds + 1000), "the retry wrote the preferences back");
    QVERIFY(!QFileInfo::exists(pref));
}

void TestUninstall::real_trash_takes_the_preferences_and_quit_writes_nothing_data()
{
    QTest::addColumn<bool>("log_present");
    QTest::newRow("no log file yet") << false;
    QTest::newRow("log file exists") << true;
}

void TestUninstall::real_trash_takes_the_preferences_and_quit_writes_nothing()
{
    QFETCH(bool, log_present);
    // A missing tool makes this test fail, not skip.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("trash")).isEmpty(),
             "trash-cli is not installed (scripts/setup.sh installs it)");
    // Only the sandbox's own Trash: its data folder lies in the temporary home.
    const QString data_home = qEnvironmentVariable("XDG_DATA_HOME");
    // The real tool trashes into the data folder. This check makes sure that folder lies inside a
    // home under the temporary folder, not in a real user's Trash.
    QVERIFY2(QDir::homePath().startsWith(QDir::tempPath() + '/') && data_home.startsWith(QDir::homePath() + '/'),
             qPrintable(data_home));
    const QString trash = data_home + QStringLiteral("/Trash");
    // removeRecursively also returns true when the folder does not exist. Either way, no earlier
    // run's items remain.
    QVERIFY(QDir(trash).removeRecursively());
    put_log_file(logfile, log_present);
    // The Ok is queued for an error box. If the tool succeeds, no error box appears and the Ok is
    // left unused.
    BoxAnswers answers({QMessageBox::No, QMessageBox::Yes, QMessageBox::Ok});
    w->uninstall(apps, QStringLiteral("trash"));

    QCOMPARE(answers.seen.size(), 2); // the two questions, no failure message
    QVERIFY(!w->writePreferences);
    QVERIFY(!QFileInfo::exists(pref));
    QStringList expected{QFileInfo(pref).fileName()};
    if (log_present)
        expected << QFileInfo(logfile).fileName();
    // Sorted so it can be compared with entryList, which orders entries by name.
    expected.sort();
    QCOMPARE(QDir(trash + QStringLiteral("/files")).entryList(QDir::Files | QDir::Hidden), expected);
    // Each trashed item gets a .trashinfo file named after it. Its Path= line is the original
    // path, percent-encoded with "/" left as is. The blank in pref's path puts an escape in that
    // line.
    QFile info(trash + QStringLiteral("/info/") + QFileInfo(pref).fileName() + QStringLiteral(".trashinfo"));
    QVERIFY(info.open(QIODevice::ReadOnly));
    QVERIFY2(info.readAll().contains("\nPath=" + QUrl::toPercentEncoding(pref, "/") + '\n'), qPrintable(pref));

    w->quit_app();
    w->settings->sync();
    w.reset();
    QVERIFY(!QFileInfo::exists(pref));
}

void TestUninstall::trash_failure_is_reported_and_settings_are_still_written_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<bool>("runs");
    QTest::newRow("exits with status 3") << QByteArray("exit 3") << true;
    // $$ is the shell's own process, so the tool dies by a signal instead of exiting with a
    // status.
    QTest::newRow("killed") << QByteArray("kill -KILL $$") << true;
    // This row's tool path names a file that is never created.
    QTest::newRow("not installed") << QByteArray() << false;
}

void TestUninstall::trash_failure_is_reported_and_settings_are_still_written()
{
    QFETCH(QByteArray, action);
    QFETCH(bool, runs);
    // With no log file present, only the preferences path is passed to the tool.
    put_log_file(logfile, false);
    const QString tool = runs ? make_trash_tool(action) : tmp->filePath(QStringLiteral("no such trash"));
    BoxAnswers answers({QMessageBox::No, QMessageBox::Yes, QMessageBox::Ok});
    w->uninstall(apps, tool);

    QCOMPARE(answers.seen.size(), 3);
    // The expected message names both the preferences path and the log path.
    const QString message = "Cannot send files \"" + pref + "\" and \"" + logfile + "\" to the Trash.";
    QVERIFY2(answers.seen.at(2).startsWith(QStringLiteral("critical: ")) && answers.seen.at(2).endsWith(message),
             qPrintable(answers.seen.at(2)));
    // Only a tool that actually ran leaves a record file to compare.
    if (runs)
        QCOMPARE(recorded_arguments(), QStringList{pref});
    QVERIFY(w->writePreferences);
    // The file is removed by hand so the later exists check proves quitting wrote it anew, which
    // shows the trash failure kept preferences writing on.
    QVERIFY(QFile::remove(pref));
    w->quit_app();
    w->settings->sync();
    QVERIFY(QFileInfo::exists(pref));
}

HOURWELL_TEST_MAIN(TestUninstall)
#include "tst_uninstall.moc"
