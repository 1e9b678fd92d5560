// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The Change Font command: the dialog, its preview in every window, cancel and accept, and two dialogs at
// once.

#include "app/MainWindow.h"
#include "commands/SimpleDialog.h"
#include "commands/appearance.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QPointer>
#include <QSettings>
#include <QtTest>

using namespace hourwell;

namespace {

// The dialog may settle on a close match of the font asked for; the preview shows what it settled on.
QFont choose(QFontDialog *dialog, const QString &family, int point_size)
{
    // Setting the current font is all a test does to choose one; the window previews it without
    // any accept. The font returned is the dialog's resolved choice, so callers compare against it
    // rather than against the family and size they asked for.
    dialog->setCurrentFont(QFont(family, point_size));
    return dialog->currentFont();
}

// A fontconfig configuration in folder that offers only the six fonts of Debian's fonts-dejavu-core, as a machine
// without other fonts has; empty when they are not installed.
QString core_fonts_only(const QString &folder)
{
    // Fonts are linked from this folder, not copied, so the six files must already be installed
    // here.
    const QString installed = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    const QDir fonts(folder + QStringLiteral("/fonts"));
    // mkpath(".") creates the fonts folder itself. A failure returns an empty string, which the
    // caller turns into a skip.
    if (!fonts.mkpath(QStringLiteral(".")))
        return {};
    // If any of the six is missing or cannot be linked, the result is empty, so the test never
    // runs against a partial set.
    for (const char *name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf",
                             "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"})
        if (!QFile::exists(installed + name) || !QFile::link(installed + name, fonts.filePath(name)))
            return {};
    const QString conf = folder + QStringLiteral("/fonts.conf");
    // The linked folder is the only font directory. The cache goes under the temporary folder so
    // no shared cache is written. The system conf.d rules are still included, and ignore_missing
    // keeps their absence from being an error.
    const QByteArray text = "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" + QFile::encodeName(fonts.path()) +
                            "</dir>\n  <cachedir>" + QFile::encodeName(folder) +
                            "/cache</cachedir>\n  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
                            "</fontconfig>\n";
    QFile file(conf);
    // A short write also yields an empty string, so a truncated configuration is never handed to
    // fontconfig.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() ? conf : QString();
}

QString stored_font_string()
{
    QSettings settings;
    // This reads the key the window writes its font under. The accept test uses it to see whether
    // accepting alone already stored the font.
    return settings.value(QStringLiteral("General/fontString")).toString();
}

} // namespace

class TestFont : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void command_opens_a_window_modal_dialog_at_the_current_font();
    void preview_reaches_the_boxes_and_every_window();
    void cancel_after_previews_restores_the_font_everywhere();
    void accept_keeps_the_font_until_the_next_settings_write();
    void reopened_dialog_starts_at_the_accepted_font();
    void dialog_opens_at_the_font_in_use_with_only_the_core_fonts_data();
    void dialog_opens_at_the_font_in_use_with_only_the_core_fonts();
    void second_dialog_can_be_accepted_after_the_first_is_gone();
    void each_of_two_dialogs_finishes_with_its_own_font();
    void window_closes_with_two_dialogs_open();

private:
    void expect_font_everywhere(MainWindow &w, QFontDialog *dialog, const QFont &font);
};

// Settings are cleared before every test function, so a font stored by an earlier test cannot
// become the next window's starting font.
void TestFont::init()
{
    QSettings().clear();
}

// Pass a null dialog once the dialog has finished. Its sheet is then no longer checked, only the
// group boxes, the window and the help dialog.
void TestFont::expect_font_everywhere(MainWindow &w, QFontDialog *dialog, const QFont &font)
{
    // The window and help dialog must carry exactly the CSS of the font. The three group boxes get
    // a sheet built from the window's GBstyle and the same font.
    const QString css = qfont_to_css(font);
    const QString box_sheet = group_box_style_sheet(w.GBstyle, font);
    for (QGroupBox *box : {w.GroupBoxDates, w.GroupBoxAges, w.GroupBoxProbabilities})
        QCOMPARE(box->styleSheet(), box_sheet);
    QCOMPARE(w.styleSheet(), css);
    QCOMPARE(w.help_dialog->styleSheet(), css);
    if (dialog)
        QCOMPARE(dialog->styleSheet(), css);
}

void TestFont::command_opens_a_window_modal_dialog_at_the_current_font()
{
    MainWindow w;
    w.font = QFont(QStringLiteral("DejaVu Serif"), 15);
    w.show();
    // Assigning w.font directly applies no style sheet. Only the dialog's preview and finish write
    // sheets.
    QVERIFY(w.styleSheet().isEmpty());

    w.change_app_font();

    // A QPointer lets the test see the dialog's deletion, which WA_DeleteOnClose defers to the
    // event loop, hence QTRY_VERIFY below.
    QPointer<QFontDialog> dialog = w.fdialog;
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->parentWidget(), &w);
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Change Hourwell Font"));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(dialog->currentFont().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(dialog->currentFont().pointSize(), 15);

    dialog->reject();
    QTRY_VERIFY(!dialog);
    // The window's own pointer is cleared as well, not left dangling.
    QVERIFY(!w.fdialog);
}

void TestFont::preview_reaches_the_boxes_and_every_window()
{
    MainWindow w;
    w.show();
    w.change_app_font();
    QFontDialog *dialog = w.fdialog;

    const QFont first = choose(dialog, QStringLiteral("DejaVu Serif"), 17);
    expect_font_everywhere(w, dialog, first);
    // The CSS gives the size in points, so a 17-point choice shows as "font-size: 17pt".
    QVERIFY(w.styleSheet().contains(QStringLiteral("font-size: 17pt")));

    const QFont second = choose(dialog, QStringLiteral("DejaVu Sans Mono"), 23);
    expect_font_everywhere(w, dialog, second);
    QVERIFY(w.help_dialog->styleSheet().contains(QStringLiteral("font-family: 'DejaVu Sans Mono'; font-size: 23pt")));
    dialog->reject();
}

void TestFont::cancel_after_previews_restores_the_font_everywhere()
{
    MainWindow w;
    const QFont original = w.font;
    // The application font is recorded to prove that previews and their undo touch only the
    // window's sheets, never QApplication's font.
    const QFont application_font = QApplication::font();
    w.show();
    w.change_app_font();
    QPointer<QFontDialog> dialog = w.fdialog;
    choose(dialog, QStringLiteral("DejaVu Serif"), 17);
    choose(dialog, QStringLiteral("DejaVu Sans Mono"), 23);

    // After two previews, reject must go back to the font from before the dialog opened, not to
    // the first preview.
    dialog->reject();

    QCOMPARE(w.font, original);
    expect_font_everywhere(w, nullptr, original);
    QCOMPARE(QApplication::font(), application_font);
    QTRY_VERIFY(!dialog);
    QVERIFY(!w.fdialog);
}

void TestFont::accept_keeps_the_font_until_the_next_settings_write()
{
    MainWindow w;
    const QFont application_font = QApplication::font();
    const QString stored_before = stored_font_string();
    // The stored string starts equal to the window's font. Accept must leave it so until
    // write_settings() runs.
    QCOMPARE(stored_before, w.font.toString());
    w.show();
    w.change_app_font();
    QPointer<QFontDialog> dialog = w.fdialog;
    choose(dialog, QStringLiteral("DejaVu Serif"), 17);
    const QFont chosen = choose(dialog, QStringLiteral("DejaVu Sans Mono"), 23);

    dialog->accept();

    QCOMPARE(w.font.family(), QStringLiteral("DejaVu Sans Mono"));
    QCOMPARE(w.font.pointSize(), 23);
    QCOMPARE(w.font, chosen);
    expect_font_everywhere(w, nullptr, chosen);
    QCOMPARE(QApplication::font(), application_font);
    QCOMPARE(stored_font_string(), stored_before);
    QTRY_VERIFY(!dialog);
    QVERIFY(!w.fdialog);

    // Only an explicit settings write stores the accepted font.
    w.write_settings();
    QCOMPARE(stored_font_string(), chosen.toString());
}

void TestFont::reopened_dialog_starts_at_the_accepted_font()
{
    MainWindow w;
    w.show();
    w.change_app_font();
    choose(w.fdialog, QStringLiteral("DejaVu Serif"), 19);
    w.fdialog->accept();
    // Wait for the deferred deletion, so the next command builds a new dialog instead of reusing
    // the old one.
    QTRY_VERIFY(!w.fdialog);

    w.change_app_font();

    QCOMPARE(w.fdialog->currentFont().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(w.fdialog->currentFont().pointSize(), 19);
    w.fdialog->reject();
}

void TestFont::dialog_opens_at_the_font_in_use_with_only_the_core_fonts_data()
{
    QTest::addColumn<QFont>("in_use");
    QTest::addColumn<bool>("accepted_before"); // the font was accepted in an earlier dialog, and every window's sheet
                                               // carries it
    QTest::newRow("regular, stored") << QFont(QStringLiteral("DejaVu Serif"), 19) << false;
    QTest::newRow("regular, accepted before") << QFont(QStringLiteral("DejaVu Serif"), 19) << true;
    QTest::newRow("bold, accepted before") << QFont(QStringLiteral("DejaVu Serif"), 19, QFont::Bold) << true;
    QTest::newRow("the default font") << QFont() << false;
}

void TestFont::dialog_opens_at_the_font_in_use_with_only_the_core_fonts()
{
    // Qt's font dialog picks other fonts where fewer are installed, so the test runs in a process whose fontconfig
    // offers only the fonts a machine with nothing but fonts-dejavu-core has.
    QFETCH(QFont, in_use);
    QFETCH(bool, accepted_before);
    // In the parent process, the test reruns this one data row ("function:tag") in a child whose
    // FONTCONFIG_FILE points at the core-only configuration. In the child, running_alone() is
    // true, so it falls through to the checks below. A skip in the child is passed up as a skip,
    // and a failure prints the child's output.
    if (!test::running_alone()) {
        const QTemporaryDir folder;
        const QString conf = core_fonts_only(folder.path());
        if (conf.isEmpty())
            QSKIP("needs the fonts of fonts-dejavu-core");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
        const test::AloneRun alone = test::run_test_alone(
            QStringLiteral("%1:%2").arg(QTest::currentTestFunction(), QTest::currentDataTag()), {}, environment);
        if (!alone.skipped.isEmpty())
            QSKIP(qPrintable(alone.skipped));
        QVERIFY2(alone.passed, qPrintable(alone.run.output + alone.run.errors));
        return;
    }
    MainWindow w;
    w.font = in_use;
    // Previewing before the show gives every sheet the font, as an earlier accepted dialog would
    // have left it.
    if (accepted_before)
        w.preview_font(in_use);
    w.show();
    // QFontInfo resolves the font to what fontconfig actually matched. With QFont() in particular,
    // the dialog is expected to open at that resolved family, not at the requested one.
    const QFontInfo shown(in_use);

    w.change_app_font();

    const QFont opened = w.fdialog->currentFont();
    QCOMPARE(opened.family(), shown.family());
    QCOMPARE(opened.pointSize(), shown.pointSize());
    QCOMPARE(opened.bold(), in_use.bold());
    QCOMPARE(opened.italic(), in_use.italic());
    // Accepted unchanged, the dialog keeps the font as it was.
    w.fdialog->accept();
    QTRY_VERIFY(!w.fdialog);
    // Family is compared through QFontInfo because w.font may still hold the requested name rather
    // than the matched one.
    QCOMPARE(QFontInfo(w.font).family(), shown.family());
    QCOMPARE(w.font.pointSize(), shown.pointSize());
    QCOMPARE(w.font.bold(), in_use.bold());
}

void TestFont::second_dialog_can_be_accepted_after_the_first_is_gone()
{
    MainWindow w;
    w.show();
    w.change_app_font();
    QPointer<QFontDialog> first = w.fdialog;
    // A second command while the first dialog is open creates a separate dialog. fdialog then
    // points at the newer one.
    w.change_app_font();
    QPointer<QFontDialog> second = w.fdialog;
    QVERIFY(first && second && first != second);
    const QFont chosen = choose(second, QStringLiteral("DejaVu Serif"), 21);

    // Rejecting the older dialog must not clear fdialog or undo the font chosen in the newer one.
    first->reject();
    QTRY_VERIFY(!first);
    second->accept();

    QCOMPARE(w.font, chosen);
    expect_font_everywhere(w, nullptr, chosen);
    // Right after accept, fdialog still names the dialog. It is cleared only once the deferred
    // deletion happens.
    QCOMPARE(w.fdialog, second.data());
    QTRY_VERIFY(!second);
    QVERIFY(!w.fdialog);
}

void TestFont::each_of_two_dialogs_finishes_with_its_own_font()
{
    MainWindow w;
    w.show();
    w.change_app_font();
    QPointer<QFontDialog> first = w.fdialog;
    const QFont first_font = choose(first, QStringLiteral("DejaVu Serif"), 17);
    w.change_app_font();
    QPointer<QFontDialog> second = w.fdialog;
    choose(second, QStringLiteral("DejaVu Sans Mono"), 23);

    // Accepting the first dialog applies its font even though a second dialog is open and still
    // owns fdialog.
    first->accept();
    QCOMPARE(w.font, first_font);
    QTRY_VERIFY(!first);
    QCOMPARE(w.fdialog, second.data());

    // The second dialog's reject goes back to the font accepted meanwhile (17-point Serif), not to
    // the font from when it opened.
    second->reject();
    QCOMPARE(w.font, first_font);
    expect_font_everywhere(w, nullptr, first_font);
    QTRY_VERIFY(!second);
    QVERIFY(!w.fdialog);
}

void TestFont::window_closes_with_two_dialogs_open()
{
    // The pointers live outside the window's scope, so after the window is destroyed they show
    // whether both dialogs went with it.
    QPointer<QFontDialog> first;
    QPointer<QFontDialog> second;
    {
        MainWindow w;
        w.show();
        w.change_app_font();
        first = w.fdialog;
        w.change_app_font();
        second = w.fdialog;
        QVERIFY(first && second);
    }
    // The sanitizer build reports any handler that ran on the window while it was being destroyed.
    QVERIFY(!first);
    QVERIFY(!second);
}

HOURWELL_TEST_MAIN(TestFont)
#include "tst_font.moc"
