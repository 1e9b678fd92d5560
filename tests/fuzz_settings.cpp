// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// Any settings file: the main window reads it, starts and normalises the store without crashing.

#include "app/Hourwell.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace hourwell;

namespace {

// Installed by prepare through set_exit_function, so a fatal report prints its status and aborts,
// which the fuzzer records as a crash together with the input that led to it.
void fail_loudly(int status)
{
    // A fatal report from reading the store is a finding too.
    std::fprintf(stderr, "fatal report with status %d\n", status);
    std::abort();
}

// Called once, by the static at the first input; the statics keep the temporary home, argv and the
// QApplication alive for the whole fuzzing run. HOME and XDG_CONFIG_HOME are pointed at the
// temporary folder before any QSettings is made.
QString prepare()
{
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    static int argc = 1;
    static char name[] = "fuzz_settings";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    init_file_values(QString::fromLocal8Bit(argv[0]));
    init_about_text();
    QCoreApplication::setOrganizationName(_author);
    QCoreApplication::setOrganizationDomain(_domain);
    QCoreApplication::setApplicationName(_app_name);
    set_exit_function(fail_loudly);
    // The default store's path depends on the organisation and application names set just above,
    // so this line must come after them.
    const QString file = QSettings().fileName();
    QDir().mkpath(QFileInfo(file).path());
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString file = prepare();
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        // The input replaces the whole file, since Truncate drops the previous input's bytes.
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    {
        // The window reads the store while it is constructed, then rewrites it; it is destroyed
        // before the check below reads the file back.
        MainWindow w;
        w.write_settings();
    }
    QSettings store;
    // After any input, the rewritten store must carry this version.
    if (store.value(QStringLiteral("General/SettingsFileVersion")).toString() != QStringLiteral("2.0"))
        std::abort();
    return 0;
}
