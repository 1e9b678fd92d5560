// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The cost of one once-a-second update of the main window (offscreen), in microseconds.

#include "app/Hourwell.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    // The offscreen platform needs no display, and HOME and XDG_CONFIG_HOME point into a temporary
    // directory so that every settings read and write lands in a fresh store; these must be set
    // before QApplication is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    QApplication app(argc, argv);
    hourwell::init_file_values(QString::fromLocal8Bit(argv[0]));
    hourwell::init_about_text();
    // The organisation and application names decide where a default QSettings store lives, so they
    // are set before the window is built.
    QCoreApplication::setOrganizationName(hourwell::_author);
    QCoreApplication::setOrganizationDomain(hourwell::_domain);
    QCoreApplication::setApplicationName(hourwell::_app_name);
    hourwell::MainWindow w;
    // With the timer stopped, update_ui runs only from the loop below, so timer ticks add no extra
    // calls to the timing.
    w.update_ui_timer->stop();
    w.show();
    QApplication::processEvents();

    // Each round stores its mean cost per call in microseconds, for example 500 calls in 2,000,000
    // ns gives 4.0 us; after sorting, element 10 of the 20 is the median.
    const int rounds = 20, per_round = 500;
    std::vector<double> us;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < per_round; ++i)
            w.update_ui();
        us.push_back(double(t.nsecsElapsed()) / 1e3 / per_round);
    }
    std::sort(us.begin(), us.end());
    std::printf("update_ui: median %.1f us, best %.1f us, worst %.1f us per call (%d x %d calls)\n", us[us.size() / 2],
                us.front(), us.back(), rounds, per_round);
    return 0;
}
