// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The CPU an idle Hourwell window uses, as a share of one core, over a given time (default 60 s).
// Run under an X server: xvfb-run -a bench/bench_idle [seconds]

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <unistd.h>

namespace {

// User plus system time of a process, in clock ticks.
long long cpu_ticks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLongLong() + fields.value(12).toLongLong(); // utime, stime
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    const QString binary =
        QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../Hourwell")).absoluteFilePath();
    QTemporaryDir home;
    {
        QSettings store(home.path() + QStringLiteral("/.config/Hourwell Developers/Hourwell.conf"),
                        QSettings::IniFormat);
        store.setValue(QStringLiteral("General/ShowHelp"), false);
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    child.setProcessEnvironment(env);
    child.start(binary, {});
    if (!child.waitForStarted()) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(binary));
        return 1;
    }
    QThread::sleep(3); // past start-up
    const long long start = cpu_ticks(child.processId());
    QThread::sleep(unsigned(seconds));
    const long long end = cpu_ticks(child.processId());
    child.kill();
    child.waitForFinished();
    const double cpu_seconds = double(end - start) / double(sysconf(_SC_CLK_TCK));
    std::printf("idle window: %.2f s of CPU in %d s, %.3f %% of one core\n", cpu_seconds, seconds,
                100.0 * cpu_seconds / seconds);
    return 0;
}
