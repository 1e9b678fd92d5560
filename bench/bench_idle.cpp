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

namespace {

// Time on a CPU of all the threads of a process, in nanoseconds: the scheduler's own account, which,
// unlike the tick-sampled user and system times, also sees the short bursts of a once-a-second update.
long long cpu_nanoseconds(qint64 pid)
{
    long long total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toLongLong();
    }
    return total;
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
    const long long start = cpu_nanoseconds(child.processId());
    QThread::sleep(unsigned(seconds));
    const long long end = cpu_nanoseconds(child.processId());
    child.kill();
    child.waitForFinished();
    const double cpu_seconds = double(end - start) / 1e9;
    std::printf("idle window: %.3f s of CPU in %d s, %.3f %% of one core\n", cpu_seconds, seconds,
                100.0 * cpu_seconds / seconds);
    return 0;
}
