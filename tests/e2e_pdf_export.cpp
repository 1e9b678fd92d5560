// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The real program in an X server: File menu from the keyboard, Export PDF through the real save dialog,
// Ctrl+Q; the PDF and the stored path are checked afterwards.
#include "tests/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

using namespace hourwell::test;

namespace {

int pdf_page_count(const QString &pdf)
{
    const ToolRun info = run_to_end(QStringLiteral("pdfinfo"), {pdf});
    const auto match = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
                           .match(info.output);
    return info.exit_code == 0 && match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

class TestPdfExport : public QObject
{
    Q_OBJECT

private slots:
    void export_pdf_from_the_file_menu_then_quit_keeps_the_path();
};

void TestPdfExport::export_pdf_from_the_file_menu_then_quit_keeps_the_path()
{
    QVERIFY2(QFileInfo(binary_path()).isExecutable(), qPrintable(binary_path()));
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "needs an X server");

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/e2e home XXXXXX"));
    QVERIFY(home.isValid());
    const QString settings_file = child_settings_file(home.path());
    {
        // Not a first run: no help dialog beside the window.
        QSettings preset(settings_file, QSettings::IniFormat);
        preset.beginGroup(QStringLiteral("General"));
        preset.setValue(QStringLiteral("ShowHelp"), false);
        preset.endGroup();
    }

    Program app(home.path());
    QVERIFY(app.process.waitForStarted());
    const qint64 pid = app.process.processId();

    const QString main_window = wait_for_window(QStringLiteral("Hourwell v7.8"));
    QVERIFY2(!main_window.isEmpty(), "the main window did not appear");
    const int windows_before = int(visible_windows_of(pid).size());
    QVERIFY(press_keys(main_window, {QStringLiteral("alt+f")}));
    QVERIFY2(wait_until([&] { return visible_windows_of(pid).size() > windows_before; }, 10000),
             "Alt+F opened no menu");
    screenshot(QStringLiteral("pdf_export_1_file_menu"));
    QVERIFY(press_keys({}, {QStringLiteral("e")})); // the mnemonic of "&Export PDF..."

    const QString save_dialog = wait_for_window(QStringLiteral("Export PDF"));
    QVERIFY2(!save_dialog.isEmpty(), "the save dialog did not appear");
    QVERIFY(press_keys(save_dialog, {}));
    QCOMPARE(run_to_end(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("e2e window")}).exit_code,
             0);
    screenshot(QStringLiteral("pdf_export_2_save_dialog"));
    QVERIFY(press_keys({}, {QStringLiteral("Return")}));

    const QString pdf = home.filePath(QStringLiteral("e2e window.pdf"));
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

HOURWELL_TEST_MAIN(TestPdfExport)
#include "e2e_pdf_export.moc"
