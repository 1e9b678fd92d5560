// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// Print, print preview, PDF export and clipboard copy of the main window's image.
#include "app/MainWindow.h"
#include "commands/output.h"
#include "tests/testsupport.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <optional>

using namespace hourwell;

namespace {

// What the save dialog showed before it was answered: window title, name filters, starting folder
// and preselected files.
struct SaveDialogSeen
{
    QString title;
    QStringList filters;
    QString directory;
    QStringList selected;
};

// Answers the next save dialog with an absolute file name, or cancels it when the name is empty; then runs
// after, which may answer what comes next.
void answer_save_dialog(const QString &name, SaveDialogSeen *seen = nullptr, std::function<void()> after = {})
{
    // Any other modal widget is closed so that it cannot block the run.
    test::when_modal([name, seen, after](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog) {
            w->close();
            return;
        }
        // Recorded before the answer, so the starting folder and selection are the ones the
        // application set.
        if (seen)
            *seen = {dialog->windowTitle(), dialog->nameFilters(), dialog->directory().absolutePath(),
                     dialog->selectedFiles()};
        // An empty name rejects the dialog, which the application sees as a cancelled export.
        if (name.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed as a user would, so that a folder that does not exist is answered too.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // Without the name field the dialog cannot be typed into, so it is rejected instead of
        // left waiting.
        if (!edit) {
            dialog->reject();
            return;
        }
        edit->setText(name);
        QMetaObject::invokeMethod(dialog, "accept"); // protected in QFileDialog, a public slot in QDialog
        // Runs after accept has been asked for, so it can arrange an answer for a modal that the
        // accepted name leads to, such as the replace question.
        if (after)
            after();
    });
}

// What the print dialog showed before it was answered.
struct PrintDialogSeen
{
    // Set to true only when a print dialog was the modal widget, so a test can tell that the
    // dialog really opened.
    bool shown = false;
    // The printer the dialog was made for, compared later with the printer the window keeps.
    QPrinter *printer = nullptr;
    QString file_name;
    // -1 when the dialog has no copies box; 0 until a dialog is seen.
    int copies = 0;
};

// Returns the first button with the accept role across all button boxes of the dialog, or nullptr
// when there is none.
QAbstractButton *accept_button(const QDialog *dialog)
{
    for (const QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>())
        for (QAbstractButton *button : box->buttons())
            if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                return button;
    return nullptr;
}

// Answers the next print dialog: accepted with output to file_name and the given copies, or cancelled
// when file_name is empty. What the dialog showed before the answer goes to *seen.
void answer_print_dialog(const QString &file_name, int copies, PrintDialogSeen *seen)
{
    // Captures by value so that the arguments outlive this call until the dialog appears.
    test::when_modal([=](QWidget *w) {
        auto *dialog = qobject_cast<QPrintDialog *>(w);
        if (!dialog) {
            w->close();
            return;
        }
        // Qt's own print dialog names its widgets; with no printer installed it offers printing to a file.
        auto *file_edit = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        // The seen record is taken before any field is changed, so it holds what the dialog
        // offered.
        auto *copies_box = dialog->findChild<QSpinBox *>(QStringLiteral("copies"));
        *seen = {true, dialog->printer(), file_edit ? file_edit->text() : QString(),
                 copies_box ? copies_box->value() : -1};
        QAbstractButton *print = accept_button(dialog);
        // Any missing widget, or an empty file name, rejects the dialog instead of leaving it
        // open.
        if (file_name.isEmpty() || !file_edit || !copies_box || !print) {
            dialog->reject();
            return;
        }
        // The file name and copies are set first, and the button is pressed afterwards, so the
        // dialog checks the new values.
        file_edit->setText(file_name);
        copies_box->setValue(copies);
        // Pressed as a user presses it, so that the dialog checks the file first; one it refuses leaves it open.
        print->click();
        // A dialog still visible after the click refused the file; rejecting it ends the dialog's
        // event loop so the test goes on.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// A file that can be appended to but neither replaced nor removed, even by root, for this object's lifetime.
class AppendOnlyFile
{
public:
    // Sets the append-only attribute with chattr; why_not stays empty only when chattr finished
    // and returned 0.
    explicit AppendOnlyFile(const QString &path) : path(path)
    {
        const test::ToolRun run = test::run_to_end(QStringLiteral("chattr"), {QStringLiteral("+a"), path});
        if (!run.finished || run.exit_code != 0)
            why_not = QStringLiteral("cannot make a file append-only here: ") + run.errors.trimmed();
    }
    // Clears the attribute only when it was set, so the temporary folder can remove the file
    // afterwards.
    ~AppendOnlyFile()
    {
        if (why_not.isEmpty())
            test::run_to_end(QStringLiteral("chattr"), {QStringLiteral("-a"), path});
    }
    // A copy would clear the attribute a second time or too early, while the other object still
    // relies on it.
    Q_DISABLE_COPY_MOVE(AppendOnlyFile)

    QString problem() const { return why_not; }

private:
    // The file whose attribute is set and cleared.
    QString path;
    // Empty when the file is append-only; otherwise the reason, used as the text for QSKIP.
    QString why_not;
};

// Safety stop: a preview that never became modal would otherwise wait for a user forever.
void close_previews_later(QObject *context)
{
    // The timer is tied to context, so it does nothing once that object is gone; only previews
    // that are still visible are closed.
    QTimer::singleShot(5000, context, [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<QPrintPreviewDialog *>(top) && top->isVisible())
                top->close();
    });
}

int pdf_page_count(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    // Returns -1 when pdfinfo is missing, runs longer than 30 seconds, exits with an error, or
    // prints no "Pages:" line.
    if (!info.waitForFinished(30000) || info.exitCode() != 0)
        return -1;
    // The multiline option lets ^ and $ match at each line of pdfinfo's output, so "Pages:" is
    // found wherever its line is.
    const auto match = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
                           .match(QString::fromUtf8(info.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The first page rendered at dpi dots per inch.
QImage render_pdf(const QString &pdf, int dpi, const QString &work_dir)
{
    const QString prefix = work_dir + QStringLiteral("/page");
    QProcess render;
    // With -singlefile, pdftoppm renders only the first page and writes it to the prefix with
    // ".png" added, without a page number.
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                              QStringLiteral("-singlefile"), pdf, prefix});
    // On failure a null image is returned, which the caller checks with isNull().
    if (!render.waitForFinished(30000) || render.exitCode() != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png"));
}

// The smallest rectangle holding every pixel that is not (nearly) white.
QRect non_white_bounds(const QImage &image)
{
    // Stays a null rectangle when every pixel is nearly white; uniting a null rectangle with
    // another gives that other rectangle.
    QRect bounds;
    // Grey values below 250 count as painted, so faint anti-aliasing near white does not widen the
    // bounds.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 250)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Empty when the key has never been written, for example just after init() cleared the settings.
QString stored_pdf_name()
{
    // Reads the same default QSettings store that init() clears.
    return QSettings().value(QStringLiteral("General/PdfName")).toString();
}

// Records every message box that opens during this object's lifetime as "title (icon, parent): text", and answers
// Yes where offered, else closes it. Whatever is modal when time runs out is closed too, so that an unexpected box
// cannot hang the run.
class MessageBoxes
{
public:
    // Two timers: poll answers any box within about 10 ms, and safety fires once after timeout_ms
    // to close whatever modal widget is open then.
    explicit MessageBoxes(const QWidget *window, int timeout_ms = 10000)
    {
        // The timers are members, so their connections end with this object and a later test gets
        // no stray answers.
        QObject::connect(&poll, &QTimer::timeout, &poll, [this, window] { answer(window); });
        poll.start(10);
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, &safety, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        safety.start(timeout_ms);
    }
    // Entries in the order the boxes opened, for example "Export PDF (warning, over the window):
    // Cannot write the PDF file /tmp/x.pdf."; tests compare the whole list.
    QStringList seen;

private:
    void answer(const QWidget *window)
    {
        // Only a message box counts; other modal widgets are left to their own handlers.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Only Warning and Question are told apart; every other icon is recorded as "other icon".
        const char *icon = box->icon() == QMessageBox::Warning    ? "warning"
                           : box->icon() == QMessageBox::Question ? "question"
                                                                  : "other icon";
        // The parent check tells whether the box was opened over the window under test, rather
        // than over no window or some other one.
        seen << QStringLiteral("%1 (%2, %3): %4")
                    .arg(box->windowTitle(), icon,
                         box->parentWidget() == window ? "over the window" : "not over the window", box->text());
        // Yes is pressed where offered, so replace questions are accepted; boxes without Yes, such
        // as warnings, are only closed.
        if (QAbstractButton *yes = box->button(QMessageBox::Yes))
            yes->click();
        else
            box->close();
    }

    // Repeats every 10 ms while this object lives.
    QTimer poll;
    // Single shot; closes the active modal widget when the time runs out.
    QTimer safety;
};

// Every file and folder below dir with the size of each file, to show that nothing was written or changed.
QStringList tree(const QString &dir)
{
    // For example, a folder "report.pdf" and an 18-byte file "notes" give "notes 18 bytes" and
    // "report.pdf/".
    QStringList entries;
    // Hidden entries count too, and subfolders are walked, so any change below dir shows in the
    // list.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        entries << QDir(dir).relativeFilePath(entry.filePath()) +
                       (entry.isDir() ? QStringLiteral("/") : QStringLiteral(" %1 bytes").arg(entry.size()));
    }
    // Sorted so that the iterator's order cannot make two equal trees compare as different.
    entries.sort();
    return entries;
}

} // namespace

// Each test gets a freshly shown main window and an empty output folder, made in init() and
// removed in cleanup().
class TestOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pdf_name_with_extension_appends_only_when_missing_data();
    void pdf_name_with_extension_appends_only_when_missing();

    void export_pdf_writes_one_page_under_completed_name_data();
    void export_pdf_writes_one_page_under_completed_name();
    void export_pdf_draws_window_at_natural_size_30_units_into_painting_area();
    void export_pdf_stores_name_before_the_file_is_made();
    void output_failure_names_the_file_or_else_the_printer_data();
    void output_failure_names_the_file_or_else_the_printer();
    void export_pdf_that_cannot_be_written_warns_and_keeps_name_stored_data();
    void export_pdf_that_cannot_be_written_warns_and_keeps_name_stored();
    void export_pdf_cancelled_writes_nothing();
    void export_pdf_completed_to_an_existing_file_asks_before_replacing_it_data();
    void export_pdf_completed_to_an_existing_file_asks_before_replacing_it();
    void export_pdf_dialog_starts_at_last_exported_file();

    void print_that_cannot_begin_warns_over_the_window_data();
    void print_that_cannot_begin_warns_over_the_window();
    void print_to_a_file_the_dialog_lets_through_but_that_cannot_be_replaced_warns();
    void print_cancelled_keeps_no_printer();
    void print_accepted_keeps_choices_that_preview_and_export_leave_alone();
    void preview_opens_maximized_and_modal_with_one_page();

    void copy_replaces_clipboard_with_window_image();

private:
    // The output folder for exported and printed files; its name holds a blank, so paths with
    // spaces are exercised everywhere.
    std::unique_ptr<QTemporaryDir> out;
    // The window under test, recreated for each test so that kept printers and PDF names do not
    // carry over.
    std::unique_ptr<MainWindow> w;
};

void TestOutput::initTestCase()
{
    // Closing a window must not end the nested event loops of later dialogs.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestOutput::init()
{
    QSettings().clear(); // each test starts from the default PdfName, the home folder
    // The blank in the template makes every output path contain a space.
    out = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pdf out XXXXXX"));
    QVERIFY(out->isValid());
    w = std::make_unique<MainWindow>();
    w->show();
    // Waits for the window to be on screen, because grabbing and dialogs parented to it need it
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TestOutput::cleanup()
{
    // The window goes first, while the folder it may point at still exists.
    w.reset();
    out.reset();
}

// ".pdf" is matched at the end of the name without regard to case and kept as written; any other
// ending gets ".pdf" added.
void TestOutput::pdf_name_with_extension_appends_only_when_missing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no extension") << "/tmp/window"
                                  << "/tmp/window.pdf";
    QTest::newRow("pdf") << "/tmp/window.pdf"
                         << "/tmp/window.pdf";
    QTest::newRow("mixed-case PdF keeps its case") << "/tmp/Window.PdF"
                                                   << "/tmp/Window.PdF";
    QTest::newRow("upper-case PDF") << "/tmp/WINDOW.PDF"
                                    << "/tmp/WINDOW.PDF";
    QTest::newRow("other extension kept") << "/tmp/window.txt"
                                          << "/tmp/window.txt.pdf";
    // ".pdf" in the middle does not count; the name must end with it.
    QTest::newRow("pdf not at the end") << "/tmp/window.pdf.bak"
                                        << "/tmp/window.pdf.bak.pdf";
    // The ending must include the dot, so "windowpdf" still gets the extension.
    QTest::newRow("pdf without dot") << "/tmp/windowpdf"
                                     << "/tmp/windowpdf.pdf";
    // Blanks and quotes pass through unchanged; the function only adds the extension.
    QTest::newRow("blanks and quotes") << "/tmp/my \"best\" window"
                                       << "/tmp/my \"best\" window.pdf";
}

void TestOutput::pdf_name_with_extension_appends_only_when_missing()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // Checks the pure naming function on its own, without any dialog.
    QCOMPARE(pdf_name_with_extension(name), expected);
}

// Typed names are relative to the output folder; "written" is the one file expected there
// afterwards.
void TestOutput::export_pdf_writes_one_page_under_completed_name_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "window"
                                  << "window.pdf";
    QTest::newRow("mixed-case .PdF") << "Window.PdF"
                                     << "Window.PdF";
    QTest::newRow(".txt") << "window.txt"
                          << "window.txt.pdf";
    QTest::newRow("blank in name") << "my window"
                                   << "my window.pdf";
}

// The full export path: the save dialog is answered, the name completed, the PDF written, and the
// name stored.
void TestOutput::export_pdf_writes_one_page_under_completed_name()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    const QString expected = out->filePath(written);

    // Set up before the export, so any message box it opens is recorded and answered.
    MessageBoxes boxes(w.get());
    answer_save_dialog(out->filePath(typed));
    w->file_print_pdf();

    // A successful export opens no message box at all, not even a replace question.
    QCOMPARE(boxes.seen, QStringList());
    // Only the completed name may exist, not the typed name as well.
    QCOMPARE(QDir(out->path()).entryList(QDir::Files), QStringList{written});
    QCOMPARE(pdf_page_count(expected), 1);
    // The member and the stored setting both hold the full completed path, not the typed one.
    QCOMPARE(w->pdf_dir_and_file_name, expected);
    QCOMPARE(stored_pdf_name(), expected);
}

void TestOutput::export_pdf_draws_window_at_natural_size_30_units_into_painting_area()
{
    // A dark window on the white page, whatever colours the application's style gives it.
    w->setStyleSheet(QStringLiteral("* { background-color: rgb(40, 90, 160); }"));
    // The size of the window as grabbed, which the exported image must match after scaling.
    const QSize window = w->grab().size();
    const QString pdf = out->filePath(QStringLiteral("image.pdf"));
    answer_save_dialog(pdf);
    w->file_print_pdf();

    // A screen-resolution printer paints in screen units inside the page margins. Here that is 1/96 inch
    // inside 10 pt margins of an A4 page; rendered at 72 dpi one pixel is one point, so the image starts
    // 10 + 30 * 0.75 = 32.5 pt from the page's corner and shows at 3/4 of its size in pixels.
    QPrinter reference(QPrinter::ScreenResolution);
    // A reference printer set up like the one used for export; its resolution and page layout give
    // the expected numbers.
    reference.setOutputFormat(QPrinter::PdfFormat);
    // Points per printer unit: at 96 units per inch this is 72 / 96 = 0.75.
    const double point_per_unit = 72.0 / reference.resolution();
    // The paint rectangle's corner in points plus 30 units on each axis, converted to points.
    const QPointF origin = reference.pageLayout().paintRectPoints().topLeft() + QPointF(30, 30) * point_per_unit;

    // At 72 dpi one pixel is one point, so pixel positions can be compared with point positions.
    const QImage page = render_pdf(pdf, 72, out->path());
    QVERIFY(!page.isNull());
    // The rendered page size in pixels must equal the full page size in points, which confirms the
    // 72 dpi scale.
    QCOMPARE(page.size(), reference.pageLayout().fullRectPoints().size());
    const QRect image = non_white_bounds(page);
    // The window's size in units times 0.75 gives its extent in points, starting at the origin.
    const QRectF expected(origin, QSizeF(window) * point_per_unit);
    // QRect's right() and bottom() are the last painted pixel, so one is added to compare with the
    // exclusive edges of the QRectF; every edge may be off by one pixel for rounding.
    QVERIFY2(qAbs(image.left() - expected.left()) <= 1 && qAbs(image.top() - expected.top()) <= 1 &&
                 qAbs(image.right() + 1 - expected.right()) <= 1 && qAbs(image.bottom() + 1 - expected.bottom()) <= 1,
             qPrintable(QStringLiteral("painted %1,%2 %3x%4, window %5x%6")
                            .arg(image.left())
                            .arg(image.top())
                            .arg(image.width())
                            .arg(image.height())
                            .arg(window.width())
                            .arg(window.height())));
}

// The settings_written signal marks when the name is stored; at that moment the PDF must not exist
// yet.
void TestOutput::export_pdf_stores_name_before_the_file_is_made()
{
    const QString pdf = out->filePath(QStringLiteral("early.pdf"));
    QStringList at_write;
    // Each emission adds two entries, the stored name and whether the file exists, so the expected
    // two-entry list also means exactly one write.
    connect(w.get(), &MainWindow::settings_written, this,
            [&] { at_write << stored_pdf_name() << (QFileInfo::exists(pdf) ? "file exists" : "no file yet"); });
    answer_save_dialog(pdf);
    w->file_print_pdf();
    // The name is already stored when the settings are written, and the file comes afterwards.
    QCOMPARE(at_write, (QStringList{pdf, QStringLiteral("no file yet")}));
    QVERIFY(QFileInfo::exists(pdf));
}

// A file name wins over a printer name, because output to a file is reported as a PDF export.
void TestOutput::output_failure_names_the_file_or_else_the_printer_data()
{
    QTest::addColumn<QString>("file_name");
    QTest::addColumn<QString>("printer_name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("PDF file, full path") << "/tmp/pdf out/window.pdf"
                                         << ""
                                         << "Export PDF"
                                         << "Cannot write the PDF file /tmp/pdf out/window.pdf.";
    QTest::newRow("printer") << ""
                             << "Office Laser"
                             << "Print"
                             << "Cannot print on Office Laser.";
    // A printer that prints to a file is reported under Export PDF with the file's name, not the
    // printer's.
    QTest::newRow("a printer printing to a file is named by the file") << "/tmp/printed.pdf"
                                                                       << "Office Laser"
                                                                       << "Export PDF"
                                                                       << "Cannot write the PDF file /tmp/printed.pdf.";
    QTest::newRow("neither file nor printer name") << ""
                                                   << ""
                                                   << "Print"
                                                   << "Cannot print.";
    // Markers such as %1 and a lone % in names must appear unchanged in the text.
    QTest::newRow("place markers in names stay as typed") << "/tmp/%1 100%.pdf"
                                                          << "%2"
                                                          << "Export PDF"
                                                          << "Cannot write the PDF file /tmp/%1 100%.pdf.";
    QTest::newRow("place marker in printer name") << ""
                                                  << "%1 upstairs"
                                                  << "Print"
                                                  << "Cannot print on %1 upstairs.";
}

void TestOutput::output_failure_names_the_file_or_else_the_printer()
{
    QFETCH(QString, file_name);
    QFETCH(QString, printer_name);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // output_failure picks the title and text from the two names alone.
    const OutputFailure failure = output_failure(file_name, printer_name);
    QCOMPARE(failure.title, title);
    QCOMPARE(failure.text, text);
}

void TestOutput::export_pdf_that_cannot_be_written_warns_and_keeps_name_stored_data()
{
    // Names relative to the output folder. What is made there before the export: folders, files holding an
    // earlier report, and "locked", a folder no one can write into (root included), filled first.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("locked");
    // Whether the completed name already exists, so a replace question comes before the warning.
    QTest::addColumn<bool>("replace_asked");
    // The typed name gets ".pdf", so the file would be "gone/window.pdf" in a folder that was
    // never made.
    QTest::newRow("folder that does not exist")
        << "gone/window"
        << "gone/window.pdf" << QStringList() << QStringList() << false << false;
    QTest::newRow("folder that is a regular file")
        << "notes/window.pdf"
        << "notes/window.pdf" << QStringList() << QStringList{"notes"} << false << false;
    QTest::newRow("read-only folder") << "locked/window"
                                      << "locked/window.pdf" << QStringList() << QStringList() << true << false;
    QTest::newRow("report.pdf is a folder, Yes to replacing it")
        << "report"
        << "report.pdf" << QStringList{"report.pdf"} << QStringList() << false << true;
    QTest::newRow("read-only report.pdf, Yes to replacing it")
        << "locked/report"
        << "locked/report.pdf" << QStringList() << QStringList{"locked/report.pdf"} << true << true;
}

void TestOutput::export_pdf_that_cannot_be_written_warns_and_keeps_name_stored()
{
    QFETCH(QString, typed);
    QFETCH(QString, pdf);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);
    QFETCH(bool, locked);
    QFETCH(bool, replace_asked);
    // Made only for rows that use the locked folder; its problem() text, when not empty, is why it
    // cannot be locked here.
    std::optional<test::ReadOnlyFolder> read_only;
    if (locked) {
        read_only.emplace(out->filePath(QStringLiteral("locked")));
        // Skipped where the folder cannot be made unwritable for root, since root would write the
        // file anyway.
        if (!read_only->problem().isEmpty())
            QSKIP(qPrintable(read_only->problem()));
    }
    for (const QString &folder : folders)
        QVERIFY(QDir(out->path()).mkpath(folder));
    for (const QString &file : files)
        QVERIFY(test::write_file(out->filePath(file), "an earlier report\n"));
    // Locked only after the files are in place, because nothing can be written into it later.
    if (read_only)
        QVERIFY(read_only->lock());
    // The snapshot before the export; afterwards the tree must be the same, so nothing is created,
    // removed or resized.
    const QStringList before = tree(out->path());
    const QString path = out->filePath(pdf);

    MessageBoxes boxes(w.get());
    answer_save_dialog(out->filePath(typed));
    // The ignored message also has to appear, so the test requires the painter to fail to begin.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    w->file_print_pdf();

    QStringList expected;
    // The question names only the file, without its folder.
    if (replace_asked)
        expected << QStringLiteral("Export PDF (question, over the window): %1 already exists.\n"
                                   "Do you want to replace it?")
                        .arg(QFileInfo(path).fileName());
    // The warning names the full path and is opened over the window.
    expected << QStringLiteral("Export PDF (warning, over the window): Cannot write the PDF file %1.").arg(path);
    QCOMPARE(boxes.seen, expected);
    // Even after Yes to replacing, the existing file or folder is left exactly as it was.
    QCOMPARE(tree(out->path()), before);
    // The name stays stored after a failed write, so the next dialog starts at it.
    QCOMPARE(w->pdf_dir_and_file_name, path);
    QCOMPARE(stored_pdf_name(), path);
    // No dialog of the export may be left open.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestOutput::export_pdf_cancelled_writes_nothing()
{
    const QString before = w->pdf_dir_and_file_name;
    const QString stored_before = stored_pdf_name();
    // Counts settings writes; a cancelled dialog must cause none.
    QSignalSpy writes(w.get(), &MainWindow::settings_written);
    SaveDialogSeen seen;
    // An empty name rejects the dialog; the title is still recorded to show that the export dialog
    // opened.
    answer_save_dialog(QString(), &seen);
    w->file_print_pdf();
    QCOMPARE(seen.title, QStringLiteral("Export PDF"));
    QCOMPARE(writes.count(), 0);
    QCOMPARE(w->pdf_dir_and_file_name, before);
    QCOMPARE(stored_pdf_name(), stored_before);
    // Nothing is written to the output folder.
    QVERIFY(QDir(out->path()).isEmpty());
}

void TestOutput::export_pdf_completed_to_an_existing_file_asks_before_replacing_it_data()
{
    // The button to press is stored as an int and cast back to a StandardButton when the box
    // appears.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    // Answering No must leave the old file, the member and the stored name untouched.
    QTest::newRow("No keeps the file and stores nothing") << int(QMessageBox::No) << false;
    QTest::newRow("Yes replaces it") << int(QMessageBox::Yes) << true;
}

void TestOutput::export_pdf_completed_to_an_existing_file_asks_before_replacing_it()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    const QString pdf = out->filePath(QStringLiteral("report.pdf"));
    // The earlier contents; after No they must be read back unchanged.
    const QByteArray earlier("an earlier report\n");
    {
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    const QString before = w->pdf_dir_and_file_name;
    const QString stored_before = stored_pdf_name();
    QSignalSpy writes(w.get(), &MainWindow::settings_written);
    QString title, text;
    QMessageBox::StandardButtons buttons;
    // True only when a default button is set and it is No, so pressing Enter keeps the file.
    bool no_is_default = false;
    // The typed "report" is completed to "report.pdf", which exists, so the replace question
    // follows the save dialog.
    answer_save_dialog(out->filePath(QStringLiteral("report")), nullptr, [&] {
        // Set up from inside the save dialog's handler, so it answers the question box that the
        // accepted name leads to.
        test::when_modal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box) {
                modal->close();
                return;
            }
            title = box->windowTitle();
            text = box->text();
            buttons = box->standardButtons();
            no_is_default = box->defaultButton() && box->defaultButton() == box->button(QMessageBox::No);
            // Presses the button under test; the box must offer it, since button() returns nullptr
            // otherwise.
            box->button(QMessageBox::StandardButton(answer))->click();
        });
    });
    w->file_print_pdf();

    QCOMPARE(title, QStringLiteral("Export PDF"));
    QCOMPARE(text, QStringLiteral("report.pdf already exists.\nDo you want to replace it?"));
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(no_is_default);
    // In both cases the folder holds only report.pdf, with no second file under another name.
    QCOMPARE(QDir(out->path()).entryList(QDir::Files), QStringList{QStringLiteral("report.pdf")});
    // Yes means a new one-page PDF under the completed name, which is then stored.
    if (replaced) {
        QCOMPARE(pdf_page_count(pdf), 1);
        QCOMPARE(w->pdf_dir_and_file_name, pdf);
        QCOMPARE(stored_pdf_name(), pdf);
    } else {
        QFile kept(pdf);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), earlier);
        // After No no settings are written at all.
        QCOMPARE(writes.count(), 0);
        QCOMPARE(w->pdf_dir_and_file_name, before);
        QCOMPARE(stored_pdf_name(), stored_before);
    }
}

// The save dialog starts at the stored name: the home folder at first, then the last exported
// file.
void TestOutput::export_pdf_dialog_starts_at_last_exported_file()
{
    const QString pdf = out->filePath(QStringLiteral("first.pdf"));
    SaveDialogSeen first;
    answer_save_dialog(pdf, &first);
    w->file_print_pdf();
    QCOMPARE(first.title, QStringLiteral("Export PDF"));
    QCOMPARE(first.filters, (QStringList{QStringLiteral("PDF files (*.pdf)"), QStringLiteral("All Files (*)")}));
    QCOMPARE(first.directory, QDir::homePath()); // the default PdfName is the home folder

    SaveDialogSeen second;
    // The second dialog is cancelled; only where it started matters.
    answer_save_dialog(QString(), &second);
    w->file_print_pdf();
    // The folder of the last export is the starting folder, and that file is preselected.
    QCOMPARE(second.directory, out->path());
    QCOMPARE(second.selected, QStringList{pdf});
}

void TestOutput::print_that_cannot_begin_warns_over_the_window_data()
{
    // The printer's name and output file as the print dialog hands them over; the file relative to the output
    // folder, where the warning says <file>.
    QTest::addColumn<QString>("printer_name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("warning");
    QTest::newRow("named printer, no file") << "Office Laser"
                                            << ""
                                            << "Print (warning, over the window): Cannot print on Office Laser.";
    QTest::newRow("place marker in printer name") << "%1 upstairs"
                                                  << ""
                                                  << "Print (warning, over the window): Cannot print on %1 upstairs.";
    QTest::newRow("neither printer name nor file") << ""
                                                   << ""
                                                   << "Print (warning, over the window): Cannot print.";
    // A file in a folder that does not exist gives the painter nothing to write to, so it fails to
    // begin.
    QTest::newRow("named printer printing to a file in a missing folder")
        << "Office Laser"
        << "gone/printed.pdf"
        << "Export PDF (warning, over the window): Cannot write the PDF file <file>.";
}

void TestOutput::print_that_cannot_begin_warns_over_the_window()
{
    QFETCH(QString, printer_name);
    QFETCH(QString, file);
    QFETCH(QString, warning);
    // An empty file keeps the path null, so the printer gets no output file.
    const QString path = file.isEmpty() ? QString() : out->filePath(file);
    // Qt's PDF engine, as a Print gets it where no print server runs, begins only with a file to write. Its name
    // goes in through the engine: setPrinterName() takes only a printer the print server lists.
    QPrinter printer(QPrinter::ScreenResolution);
    // The PDF format lets the printer be set up without any installed printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    if (!path.isEmpty())
        printer.setOutputFileName(path);
    // Sets the name through the engine, so even names no print server knows are taken.
    printer.printEngine()->setProperty(QPrintEngine::PPK_PrinterName, printer_name);
    // Checks that the setup took effect before print_ is called, so a failure can only come from
    // print_.
    QVERIFY(printer.isValid());
    QCOMPARE(printer.printerName(), printer_name);
    QCOMPARE(printer.outputFileName(), path);

    MessageBoxes boxes(w.get());
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    w->print_(&printer);

    QCOMPARE(boxes.seen, QStringList{warning.replace(QStringLiteral("<file>"), path)});
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // A print that cannot begin writes nothing to the output folder.
    QVERIFY(QDir(out->path()).isEmpty());
}

void TestOutput::print_to_a_file_the_dialog_lets_through_but_that_cannot_be_replaced_warns()
{
    // The print dialog refuses a file it cannot open for appending, and lets one through after asking to
    // overwrite it; the PDF engine then fails to replace it.
    const QString printed = out->filePath(QStringLiteral("append only.pdf"));
    // The earlier contents, which must survive the failed print.
    const QByteArray earlier("an earlier print\n");
    QVERIFY(test::write_file(printed, earlier));
    // Made append-only after writing, so the dialog can open the file for appending while the PDF
    // engine cannot replace it.
    AppendOnlyFile append_only(printed);
    // Skipped where chattr is missing or not permitted.
    if (!append_only.problem().isEmpty())
        QSKIP(qPrintable(append_only.problem()));

    MessageBoxes boxes(w.get());
    PrintDialogSeen seen;
    answer_print_dialog(printed, 1, &seen);
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    w->file_print();

    QVERIFY(seen.shown);
    // Two boxes: the dialog's question about the existing file, answered Yes by MessageBoxes, then
    // the application's warning.
    QCOMPARE(boxes.seen.size(), 2);
    QVERIFY2(boxes.seen.first().contains(QStringLiteral("already exists")), qPrintable(boxes.seen.first()));
    QCOMPARE(boxes.seen.last(),
             QStringLiteral("Export PDF (warning, over the window): Cannot write the PDF file %1.").arg(printed));
    // The failed print leaves the file as it was.
    QCOMPARE(test::file_contents(printed), earlier);
    // The window keeps the accepted printer, with its file, even though printing failed.
    QVERIFY(w->printer);
    QCOMPARE(w->printer->outputFileName(), printed);
}

void TestOutput::print_cancelled_keeps_no_printer()
{
    // Two rounds show that a cancelled dialog keeps no printer, so the next dialog starts from
    // defaults again.
    for (int round = 0; round < 2; ++round) {
        PrintDialogSeen seen;
        answer_print_dialog(QString(), 0, &seen);
        w->file_print();
        QVERIFY(seen.shown);
        // With no kept printer the dialog offers one copy.
        QCOMPARE(seen.copies, 1);
        QVERIFY(!w->printer);
    }
    // Cancelling writes nothing.
    QVERIFY(QDir(out->path()).isEmpty());
}

void TestOutput::print_accepted_keeps_choices_that_preview_and_export_leave_alone()
{
    const QString printed = out->filePath(QStringLiteral("printed.pdf"));
    PrintDialogSeen first;
    // Two copies to a file; accepting must make the window keep the dialog's own printer.
    answer_print_dialog(printed, 2, &first);
    w->file_print();
    QVERIFY(first.shown);
    QVERIFY(w->printer);
    // The window keeps the very printer object the dialog showed, not a copy.
    QCOMPARE(w->printer.get(), first.printer);
    QCOMPARE(w->printer->copyCount(), 2);
    QCOMPARE(pdf_page_count(printed), 1);

    // Closes the preview as soon as it is modal; close_previews_later is the fallback should that
    // never happen.
    test::when_modal([](QWidget *preview) { preview->close(); });
    close_previews_later(w.get());
    w->file_print_preview();
    answer_save_dialog(out->filePath(QStringLiteral("exported.pdf")));
    w->file_print_pdf();
    // Neither preview nor PDF export replaces the kept printer.
    QCOMPARE(w->printer.get(), first.printer);

    PrintDialogSeen next;
    answer_print_dialog(QString(), 0, &next);
    w->file_print();
    // The next dialog is shown with the kept printer, so its file and copies are the earlier
    // choices.
    QCOMPARE(next.printer, first.printer);
    QCOMPARE(next.file_name, printed);
    QCOMPARE(next.copies, 2);
    QCOMPARE(w->printer.get(), first.printer); // a cancelled dialog keeps the last accepted choices
}

void TestOutput::preview_opens_maximized_and_modal_with_one_page()
{
    bool maximized = false;
    bool blocks_window = false;
    int pages = -1;
    // Checks the preview while it is modal, then closes whatever modal widget appeared so that the
    // call returns.
    test::when_modal([&](QWidget *modal) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(modal);
        if (preview) {
            maximized = preview->isMaximized();
            blocks_window = QApplication::activeModalWidget() == preview && preview->isModal();
            auto *widget = preview->findChild<QPrintPreviewWidget *>();
            pages = widget ? widget->pageCount() : -1;
        }
        // Closed even when the modal widget is not a preview, so an unexpected dialog cannot hang
        // the test.
        modal->close();
    });
    close_previews_later(w.get());
    w->file_print_preview();
    QVERIFY(maximized);
    QVERIFY(blocks_window);
    QCOMPARE(pages, 1);
    // A preview does not leave a kept printer behind.
    QVERIFY(!w->printer);
}

void TestOutput::copy_replaces_clipboard_with_window_image()
{
    // Stops the timer, so the window cannot change between the copy and the grab used for
    // comparison.
    w->update_ui_timer->stop();
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("text that was there before"));
    w->copy_window_to_clipboard();

    // Both images are converted to one format, so only their pixels are compared, not how they are
    // stored.
    const QImage expected = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage copied = clipboard->image().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(copied.size(), expected.size());
    QCOMPARE(copied, expected);
    // The copy replaces the earlier text instead of adding an image beside it.
    QVERIFY(!clipboard->mimeData()->hasText());
    QVERIFY(clipboard->text().isEmpty());
}

HOURWELL_TEST_MAIN(TestOutput)
#include "tst_output.moc"
