// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// Start-up to the first painted main window, and peak memory, of Hourwell against a bare Qt Widgets window
// with a few labels, in one run. Each start is a fresh process; run it under an X server (xvfb-run) or any
// other platform Qt can show windows on.
//
//   bench_startup [runs]          prints the medians and the ratios
//   bench_startup hourwell|bare   one start (used by the above): prints "<peak KiB>" and exits at first paint

#include "app/Hourwell.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

long peak_kib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Ends the process right after the first paint of a main window has been delivered.
class FirstPaint : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<QMainWindow *>(watched)) {
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::printf("%ld\n", peak_kib());
                    std::fflush(stdout);
                    ::_exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

void watch_first_paint()
{
    qApp->installEventFilter(new FirstPaint(qApp));
}

int bare_window(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *central = new QWidget(&window);
    auto *layout = new QVBoxLayout(central);
    for (const char *text : {"Years:", "73.4", "Seconds:", "2,316,000,000", "D-Day:"})
        layout->addWidget(new QLabel(QString::fromLatin1(text), central));
    window.setCentralWidget(central);
    window.setWindowTitle(QStringLiteral("Bare"));
    window.showNormal();
    return QApplication::exec();
}

struct Sample
{
    double ms = 0;
    long kib = 0;
};

Sample one_start(const QString &self, const QString &mode, const QString &home)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(home);
    QElapsedTimer timer;
    timer.start();
    child.start(self, {mode});
    child.waitForFinished(30000);
    Sample s;
    s.ms = double(timer.nsecsElapsed()) / 1e6;
    s.kib = child.readAllStandardOutput().trimmed().toLong();
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int compare(int runs)
{
    QTemporaryDir home;
    {
        // A returning user: no first-run help.
        QSettings store(home.path() + QStringLiteral("/.config/") + QString::fromUtf8("Hourwell Developers") +
                            QStringLiteral("/Hourwell.conf"),
                        QSettings::NativeFormat);
        store.setValue(QStringLiteral("General/ShowHelp"), false);
    }
    const QString self = QString::fromLocal8Bit(qgetenv("BENCH_SELF"));
    std::vector<double> hw_ms, bare_ms, hw_kib, bare_kib;
    for (int i = 0; i < runs; ++i) {
        const Sample h = one_start(self, QStringLiteral("hourwell"), home.path());
        const Sample b = one_start(self, QStringLiteral("bare"), home.path());
        hw_ms.push_back(h.ms);
        hw_kib.push_back(double(h.kib));
        bare_ms.push_back(b.ms);
        bare_kib.push_back(double(b.kib));
    }
    const double hm = median(hw_ms), bm = median(bare_ms), hk = median(hw_kib), bk = median(bare_kib);
    std::printf("runs: %d (medians)\n", runs);
    std::printf("start-up to first paint: Hourwell %.1f ms, bare window %.1f ms, ratio %.2f\n", hm, bm, hm / bm);
    std::printf("peak resident memory:    Hourwell %.0f KiB, bare window %.0f KiB, ratio %.2f\n", hk, bk, hk / bk);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "hourwell") == 0) {
        qAddPreRoutine(watch_first_paint);
        char *args[] = {argv[0], nullptr};
        return hourwell::hourwell_main(1, args);
    }
    if (argc > 1 && std::strcmp(argv[1], "bare") == 0) {
        qAddPreRoutine(watch_first_paint);
        return bare_window(1, argv);
    }
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    qputenv("BENCH_SELF", n > 0 ? QByteArray(self, int(n)) : QByteArray(argv[0]));
    return compare(argc > 1 ? std::max(1, std::atoi(argv[1])) : 15);
}
