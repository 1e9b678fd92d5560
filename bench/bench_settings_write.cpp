// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// Memory and time of the window's settings writes of a store that holds a long value under a key the program does
// not know, as a damaged store may: the window (offscreen) is moved and its settings written, again and again, and
// each write's peak of resident memory and its time are measured. With "qt" Qt's own write of the window's store
// does the same writes, for comparison.
//
//   bench_settings_write [megabytes] [writes] [qt]     a value of 20 MB written 10 times unless given

#include "app/Hourwell.h"
#include "app/MainWindow.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Qt's own write of every key the window's immediate write stores, through the window's own store.
void write_as_qt_does(hourwell::MainWindow &w)
{
    for (const auto &[key, value] : w.settings_values())
        w.settings->setValue(key, value);
    w.settings->sync();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 20;
    const int writes = argc > 2 ? std::atoi(argv[2]) : 10;
    const bool qts_own = argc > 3 && std::strcmp(argv[3], "qt") == 0;
    hourwell::test::prepare_application(argv[0]);
    const QString file = QSettings().fileName();
    if (megabytes <= 0 || writes <= 0 || !hourwell::test::write_store_with_a_long_value(file, megabytes * 1'000'000)) {
        std::fprintf(stderr, "usage: bench_settings_write [megabytes] [writes] [qt]\n");
        return 1;
    }
    hourwell::MainWindow w;
    w.update_ui_timer->stop();
    w.show();
    QApplication::processEvents();

    const qint64 pid = QCoreApplication::applicationPid();
    hourwell::test::reset_peak_resident();
    const qint64 before = hourwell::test::resident_kib(pid, "VmRSS");
    std::vector<qint64> peaks, msecs;
    for (int i = 0; i < writes; ++i) {
        w.move(100 + i % 2, 100);
        hourwell::test::reset_peak_resident();
        QElapsedTimer timer;
        timer.start();
        if (qts_own)
            write_as_qt_does(w);
        else
            w.write_settings();
        msecs.push_back(timer.elapsed());
        peaks.push_back(hourwell::test::resident_kib(pid, "VmHWM"));
    }
    hourwell::test::reset_peak_resident();
    const qint64 after = hourwell::test::resident_kib(pid, "VmRSS");
    const bool stored =
        hourwell::test::file_contents(file).contains("Position=@Point(" + QByteArray::number(100 + (writes - 1) % 2));

    const auto mib = [](qint64 kib) { return double(kib) / 1024; };
    std::vector<qint64> sorted = msecs;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%s: value of %d MB, %d writes from the window%s\n", qts_own ? "Qt's own write" : "the program's write",
                megabytes, writes, stored ? "" : " (the last one did not reach the file)");
    std::printf("resident before the writes  %7.1f MiB\n", mib(before));
    std::printf("resident after them         %7.1f MiB\n", mib(after));
    std::printf("peak of the first write     %7.1f MiB\n", mib(peaks.front()));
    std::printf("peak of each write         ");
    for (const qint64 peak : peaks)
        std::printf(" %.1f", mib(peak));
    std::printf(" MiB\n");
    std::printf("highest peak of any write   %7.1f MiB (%.2f times the first)\n",
                mib(*std::max_element(peaks.begin(), peaks.end())),
                double(*std::max_element(peaks.begin(), peaks.end())) / double(peaks.front()));
    // QSettings keeps what it parsed, so only Qt's first write parses the file; each of the program's writes does.
    std::printf("time of the first write     %lld ms\n", msecs.front());
    std::printf("time of a write             median %lld ms, longest %lld ms\n", sorted[sorted.size() / 2],
                sorted.back());
    return stored ? 0 : 1;
}
