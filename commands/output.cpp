// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The output commands: Print, Print Preview, Export PDF and Copy.

#include "commands/output.h"

#include "app/MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace hourwell {

namespace {

// Asks whether to replace an existing file, as QFileDialog itself asks; No is the default.
bool replace_confirmed(QWidget *parent, const QString &path)
{
    return QMessageBox::question(parent, QStringLiteral("Export PDF"),
                                 QFileInfo(path).fileName() +
                                     QStringLiteral(" already exists.\nDo you want to replace it?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

} // namespace

QString pdf_name_with_extension(const QString &name)
{
    if (name.toLower().endsWith(QStringLiteral(".pdf")))
        return name;
    return name + QStringLiteral(".pdf");
}

OutputFailure output_failure(const QString &output_file_name, const QString &printer_name)
{
    if (!output_file_name.isEmpty())
        return {QStringLiteral("Export PDF"), QStringLiteral("Cannot write the PDF file %1.").arg(output_file_name)};
    if (!printer_name.isEmpty())
        return {QStringLiteral("Print"), QStringLiteral("Cannot print on %1.").arg(printer_name)};
    return {QStringLiteral("Print"), QStringLiteral("Cannot print.")};
}

void MainWindow::print_(QPrinter *printer)
{
    const QPixmap image = grab();
    if (!printer->isValid())
        return;
    QPainter painter;
    // A file that cannot be made, or a printer that refuses the job; a preview printer always begins.
    if (!painter.begin(printer)) {
        const OutputFailure failure = output_failure(printer->outputFileName(), printer->printerName());
        QMessageBox::warning(this, failure.title, failure.text);
        return;
    }
    // At its natural size: a window larger than the page is cut off rather than shrunk.
    painter.drawPixmap(30, 30, image);
}

void MainWindow::file_print()
{
    std::unique_ptr<QPrinter> fresh;
    QPrinter *target = printer.get();
    if (!target) {
        fresh = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
        target = fresh.get();
    }
    QPrintDialog dialog(target, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Kept so that the next Print starts from the choices made in this dialog.
    if (fresh)
        printer = std::move(fresh);
    print_(printer.get());
}

void MainWindow::file_print_preview()
{
    QPrinter preview_printer(QPrinter::ScreenResolution);
    QPrintPreviewDialog preview(&preview_printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &MainWindow::print_);
    // Modal before it is shown: exec() on a dialog that is already visible would leave it modeless.
    preview.setModal(true);
    preview.showMaximized();
    preview.exec();
}

void MainWindow::file_print_pdf()
{
    const QString answer = QFileDialog::getSaveFileName(this, QStringLiteral("Export PDF"), pdf_dir_and_file_name,
                                                        QStringLiteral("PDF files (*.pdf);;All Files (*)"));
    if (answer.isEmpty())
        return;
    const QString name = pdf_name_with_extension(answer);
    // The save dialog asked about replacing the name it returned, never about the completed one.
    if (name != answer && QFileInfo::exists(name) && !replace_confirmed(this, name))
        return;
    pdf_dir_and_file_name = name;
    write_settings();
    QPrinter pdf_printer(QPrinter::ScreenResolution);
    pdf_printer.setOutputFormat(QPrinter::PdfFormat);
    pdf_printer.setOutputFileName(pdf_dir_and_file_name);
    print_(&pdf_printer);
}

void MainWindow::copy_window_to_clipboard()
{
    const QPixmap image = grab();
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setPixmap(image);
}

} // namespace hourwell
