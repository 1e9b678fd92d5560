// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The real program in an X server: File menu from the keyboard, Export PDF through the real save dialog,
// Ctrl+Q; the PDF and the stored path are checked afterwards. A typed name whose completed form names an
// existing file is written only after the user said Yes. A PDF that cannot be written is reported in a warning,
// and the program goes on.
#include "tests/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QRegularExpression>
#include <QSettings>
#include <memory>

using namespace hourwell::test;

namespace {

int pdf_page_count(const QString &pdf)
{
    const ToolRun info = run_to_end(QStringLiteral("pdfinfo"), {pdf});
    const auto match = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
                           .match(info.output);
    return info.exit_code == 0 && match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Opens Export PDF from the File menu, types name into the save dialog and presses Return. Returns the save
// dialog's id, or nothing when it did not open; pictures of the menu and the dialog when named.
QString export_pdf_as(const QString &main_window, qint64 pid, const QString &name, const QString &picture = {})
{
    // "e" is the mnemonic of "&Export PDF...".
    const QString menu = picture.isEmpty() ? QString() : picture + QStringLiteral("_1_file_menu");
    if (choose_menu_entry(main_window, pid, QStringLiteral("alt+f"), {QStringLiteral("e")}, menu).isEmpty())
        return {};
    const QString save_dialog = wait_for_window(QStringLiteral("Export PDF"));
    if (save_dialog.isEmpty() || !press_keys(save_dialog, {}) ||
        run_to_end(QStringLiteral("xdotool"), {QStringLiteral("type"), name}).exit_code != 0)
        return {};
    if (!picture.isEmpty())
        screenshot(picture + QStringLiteral("_2_save_dialog"));
    press_keys({}, {QStringLiteral("Return")});
    return save_dialog;
}

// A visible window titled as the save dialog that is not the save dialog itself (the replace question or the
// warning), waiting for it.
QString wait_for_box_after(const QString &save_dialog)
{
    QString question;
    wait_until(
        [&] {
            const QStringList ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), QStringLiteral("^Export PDF$")})
                                        .split('\n', Qt::SkipEmptyParts);
            for (const QString &id : ids)
                if (id != save_dialog)
                    question = id;
            return !question.isEmpty();
        },
        10000);
    return question;
}

// The files in dir (and its subfolders when deep) that hold a PDF or have one of the names, each with its mtime:
// where an export may have gone instead.
QStringList pdfs_or_named(const QString &dir, const QStringList &names, bool deep)
{
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::Hidden,
                    deep ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        QFile f(file.filePath());
        if (names.contains(file.fileName()) || (f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-"))
            found << file.filePath() + QStringLiteral(" changed ") + file.lastModified().toString(Qt::ISODateWithMs);
    }
    found.sort();
    return found;
}

} // namespace

class TestPdfExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void export_pdf_from_the_file_menu_then_quit_keeps_the_path();
    void name_completed_to_an_existing_file_is_replaced_only_after_yes();
    void export_into_a_read_only_folder_warns_and_the_program_goes_on();

private:
    std::unique_ptr<QTemporaryDir> home;
    QString settings_file;
};

void TestPdfExport::initTestCase()
{
    QVERIFY2(QFileInfo(binary_path()).isExecutable(), qPrintable(binary_path()));
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "needs an X server");
}

void TestPdfExport::init()
{
    home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/e2e home XXXXXX"));
    QVERIFY(home->isValid());
    settings_file = child_settings_file(home->path());
    // Not a first run: no help dialog beside the window.
    QSettings preset(settings_file, QSettings::IniFormat);
    preset.beginGroup(QStringLiteral("General"));
    preset.setValue(QStringLiteral("ShowHelp"), false);
    preset.endGroup();
}

void TestPdfExport::export_pdf_from_the_file_menu_then_quit_keeps_the_path()
{
    Program app(home->path());
    QVERIFY(app.process.waitForStarted());
    const QString main_window = wait_for_window(QStringLiteral("Hourwell v7.8"));
    QVERIFY2(!main_window.isEmpty(), "the main window did not appear");
    QVERIFY2(
        !export_pdf_as(main_window, app.process.processId(), QStringLiteral("e2e window"), QStringLiteral("pdf_export"))
             .isEmpty(),
        "the save dialog did not appear");

    const QString pdf = home->filePath(QStringLiteral("e2e window.pdf"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pdf).size() > 0, 10000);
    QVERIFY(press_keys(main_window, {QStringLiteral("ctrl+q")}));
    QVERIFY2(ended(app.process), "Ctrl+Q did not end the program");
    QCOMPARE(app.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process.exitCode(), 0);

    QCOMPARE(pdf_page_count(pdf), 1);
    QSettings stored(settings_file, QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("General/PdfName")).toString(), pdf);
    QCOMPARE(stored.value(QStringLiteral("General/ShowHelp")).toBool(), false);
}

void TestPdfExport::name_completed_to_an_existing_file_is_replaced_only_after_yes()
{
    const QString earlier_export = home->filePath(QStringLiteral("earlier.pdf"));
    QSettings(settings_file, QSettings::IniFormat).setValue(QStringLiteral("General/PdfName"), earlier_export);
    const QString pdf = home->filePath(QStringLiteral("report.pdf"));
    const QByteArray earlier("an earlier report\n");
    {
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }

    // One run per answer; Quit writes every setting, so what the export left in memory reaches the file.
    // Return takes the default answer, which is No.
    for (const QString &answer : {QStringLiteral("Return"), QStringLiteral("y")}) {
        Program app(home->path());
        QVERIFY(app.process.waitForStarted());
        const QString main_window = wait_for_window(QStringLiteral("Hourwell v7.8"));
        QVERIFY2(!main_window.isEmpty(), "the main window did not appear");
        const QString save_dialog = export_pdf_as(main_window, app.process.processId(), QStringLiteral("report"));
        QVERIFY2(!save_dialog.isEmpty(), "the save dialog did not appear");
        const QString question = wait_for_box_after(save_dialog);
        QVERIFY2(!question.isEmpty(), "typing a name whose completed form exists asked nothing");
        screenshot(QStringLiteral("pdf_replace_question_answered_") + answer);
        QVERIFY(press_keys(question, {answer}));
        QVERIFY(wait_for_no_window(QStringLiteral("Export PDF")));
        if (answer == QStringLiteral("y"))
            QTRY_VERIFY_WITH_TIMEOUT(pdf_page_count(pdf) == 1, 10000);
        QVERIFY(press_keys(main_window, {QStringLiteral("ctrl+q")}));
        QVERIFY2(ended(app.process), "Ctrl+Q did not end the program");
        QCOMPARE(app.process.exitCode(), 0);

        const QString stored = QSettings(settings_file, QSettings::IniFormat).value("General/PdfName").toString();
        if (answer == QStringLiteral("y")) {
            QCOMPARE(stored, pdf);
        } else {
            QCOMPARE(file_contents(pdf), earlier);
            QCOMPARE(stored, earlier_export);
        }
        QCOMPARE(QDir(home->path()).entryList({QStringLiteral("*.pdf")}), QStringList{QStringLiteral("report.pdf")});
    }
}

void TestPdfExport::export_into_a_read_only_folder_warns_and_the_program_goes_on()
{
    ReadOnlyFolder locked(home->filePath(QStringLiteral("locked")));
    if (!locked.problem().isEmpty())
        QSKIP(qPrintable(locked.problem()));
    QVERIFY(locked.lock());
    // Beside the home folder, the program's working folder and the save dialog's other places, which hold files
    // of their own.
    const QStringList names{QStringLiteral("e2e window"), QStringLiteral("e2e window.pdf")};
    const auto elsewhere = [&] {
        QStringList found;
        for (const QString &dir : {QFileInfo(binary_path()).path(), QDir::rootPath(), QDir::tempPath()})
            found << pdfs_or_named(dir, names, false);
        return found;
    };
    const QStringList elsewhere_before = elsewhere();
    Program app(home->path());
    QVERIFY(app.process.waitForStarted());
    const QString main_window = wait_for_window(QStringLiteral("Hourwell v7.8"));
    QVERIFY2(!main_window.isEmpty(), "the main window did not appear");
    // The save dialog starts in the home folder, the default PdfName.
    const QString save_dialog =
        export_pdf_as(main_window, app.process.processId(), QStringLiteral("locked/e2e window"));
    QVERIFY2(!save_dialog.isEmpty(), "the save dialog did not appear");

    const QString warning = wait_for_box_after(save_dialog);
    QVERIFY2(!warning.isEmpty(), "a PDF that cannot be written was not reported");
    // Its text is checked offscreen (tst_output); here it is in the picture, centred on the main window.
    screenshot(QStringLiteral("pdf_export_cannot_write"));
    const Geometry box = geometry_of(warning);
    const Geometry window = geometry_of(main_window);
    QVERIFY(QRect(window.x, window.y, window.width, window.height)
                .contains(QRect(box.x, box.y, box.width, box.height).center()));
    QVERIFY(press_keys(warning, {QStringLiteral("Return")}));
    QVERIFY(wait_for_no_window(QStringLiteral("Export PDF")));

    QCOMPARE(app.process.state(), QProcess::Running);
    QVERIFY(press_keys(main_window, {QStringLiteral("ctrl+q")}));
    QVERIFY2(ended(app.process), "Ctrl+Q did not end the program");
    QCOMPARE(app.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process.exitCode(), 0);
    QVERIFY(QDir(home->filePath(QStringLiteral("locked"))).isEmpty());
    // Joined, so that a failure names the files.
    QCOMPARE(pdfs_or_named(home->path(), names, true).join('\n'), QString());
    QCOMPARE(elsewhere().join('\n'), elsewhere_before.join('\n'));
    QCOMPARE(QSettings(settings_file, QSettings::IniFormat).value("General/PdfName").toString(),
             home->filePath(QStringLiteral("locked/e2e window.pdf")));
}

HOURWELL_TEST_MAIN(TestPdfExport)
#include "e2e_pdf_export.moc"
