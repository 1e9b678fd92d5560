// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The real program in an X server: File menu from the keyboard, Export PDF through the real save dialog,
// Ctrl+Q; the PDF and the stored path are checked afterwards.
#include "app/Hourwell.h"
#include "tests/testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>

using namespace hourwell;

namespace {

struct Run
{
    int code = -1;
    QString out;
};

Run run(const QString &program, const QStringList &arguments, int timeout_ms = 20000)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed()};
}

// The first window whose title matches, once it is shown.
QString find_window(const QString &title_pattern)
{
    const Run found =
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                        QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title_pattern});
    return found.code == 0 ? found.out.section('\n', 0, 0) : QString();
}

int visible_windows_of(qint64 pid)
{
    const Run found = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                      QStringLiteral("--pid"), QString::number(pid)});
    return found.code == 0 ? int(found.out.split('\n', Qt::SkipEmptyParts).size()) : 0;
}

bool focus(const QString &wid)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), wid}).code == 0;
}

bool keys(const QStringList &sequence)
{
    return run(QStringLiteral("xdotool"),
               QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + sequence)
               .code == 0;
}

void screenshot(const QString &name)
{
    const QString dir = qEnvironmentVariable("HOURWELL_SCREENSHOTS");
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return;
    run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), dir + '/' + name + ".png"});
}

int pdf_page_count(const QString &pdf)
{
    const Run info = run(QStringLiteral("pdfinfo"), {pdf});
    const auto match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption).match(info.out);
    return info.code == 0 && match.hasMatch() ? match.captured(1).toInt() : -1;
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
    const QString binary = qEnvironmentVariable("HOURWELL_BINARY");
    QVERIFY2(QFileInfo(binary).isExecutable(), qPrintable(binary));
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "needs an X server");

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/e2e home XXXXXX"));
    QVERIFY(home.isValid());
    const QString config = home.filePath(QStringLiteral(".config"));
    const QString settings_file = config + '/' + _author + '/' + _app_name + QStringLiteral(".conf");
    {
        // Not a first run: no help dialog beside the window.
        QSettings preset(settings_file, QSettings::IniFormat);
        preset.beginGroup(QStringLiteral("General"));
        preset.setValue(QStringLiteral("ShowHelp"), false);
        preset.endGroup();
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setWorkingDirectory(home.path());
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(binary, {});
    QVERIFY(app.waitForStarted());
    const auto stop_app = qScopeGuard([&app] {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
    });

    const QString main_window = find_window(QStringLiteral("^Hourwell v7\\.8$"));
    QVERIFY2(!main_window.isEmpty(), "the main window did not appear");
    QVERIFY(focus(main_window));
    const int windows_before = visible_windows_of(app.processId());
    QVERIFY(keys({QStringLiteral("alt+f")}));
    QDeadlineTimer menu_deadline(10000);
    while (visible_windows_of(app.processId()) <= windows_before && !menu_deadline.hasExpired())
        QTest::qWait(50);
    QVERIFY2(!menu_deadline.hasExpired(), "Alt+F opened no menu");
    screenshot(QStringLiteral("pdf_export_1_file_menu"));
    QVERIFY(keys({QStringLiteral("e")})); // the mnemonic of "&Export PDF..."

    const QString save_dialog = find_window(QStringLiteral("^Export PDF$"));
    QVERIFY2(!save_dialog.isEmpty(), "the save dialog did not appear");
    QVERIFY(focus(save_dialog));
    QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("e2e window")}).code == 0);
    screenshot(QStringLiteral("pdf_export_2_save_dialog"));
    QVERIFY(keys({QStringLiteral("Return")}));

    const QString pdf = home.filePath(QStringLiteral("e2e window.pdf"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pdf).size() > 0, 10000);
    QVERIFY(focus(main_window));
    QVERIFY(keys({QStringLiteral("ctrl+q")}));
    QVERIFY2(app.waitForFinished(10000), "Ctrl+Q did not end the program");
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);

    QCOMPARE(pdf_page_count(pdf), 1);
    QSettings stored(settings_file, QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("General/PdfName")).toString(), pdf);
    QCOMPARE(stored.value(QStringLiteral("General/ShowHelp")).toBool(), false);
}

HOURWELL_TEST_MAIN(TestPdfExport)
#include "e2e_pdf_export.moc"
