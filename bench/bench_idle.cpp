// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The CPU an idle Hourwell window uses, as a share of one core, over a given time (default 60 s), against a
// bare window whose six labels change every second.
// Run under an X server: xvfb-run -a bench/bench_idle [seconds]

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>
#include <vector>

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

// The floor: a bare window whose six labels get new text every second, as Hourwell's do.
int ticking_window(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *central = new QWidget(&window);
    auto *layout = new QVBoxLayout(central);
    std::vector<QLabel *> labels;
    for (int i = 0; i < 6; ++i)
        labels.push_back(new QLabel(QStringLiteral("0"), central));
    for (QLabel *label : labels)
        layout->addWidget(label);
    window.setCentralWidget(central);
    window.show();
    QTimer tick;
    qint64 n = 0;
    QObject::connect(&tick, &QTimer::timeout, &window, [&] {
        ++n;
        for (QLabel *label : labels)
            label->setText(QString::number(2316000000LL + n));
    });
    tick.start(1000);
    return QApplication::exec();
}

// CPU seconds that the program uses over the given time once it has started.
double idle_cpu(const QString &program, const QStringList &arguments, const QString &home, int seconds)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    child.setProcessEnvironment(env);
    child.start(program, arguments);
    if (!child.waitForStarted())
        return -1;
    QThread::sleep(3); // past start-up
    const long long start = cpu_nanoseconds(child.processId());
    QThread::sleep(unsigned(seconds));
    const long long end = cpu_nanoseconds(child.processId());
    child.kill();
    child.waitForFinished();
    return double(end - start) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "floor") == 0)
        return ticking_window(argc, argv);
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
    const double hourwell = idle_cpu(binary, {}, home.path(), seconds);
    const double floor =
        idle_cpu(QCoreApplication::applicationFilePath(), {QStringLiteral("floor")}, home.path(), seconds);
    if (hourwell < 0 || floor < 0) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(binary));
        return 1;
    }
    std::printf("idle window over %d s: Hourwell %.3f %% of one core, bare ticking window %.3f %%, ratio %.2f\n",
                seconds, 100.0 * hourwell / seconds, 100.0 * floor / seconds, hourwell / floor);
    return 0;
}
