// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// Memory and time of repeated settings writes of a store that holds a long value under a key the program does not
// know, as a damaged store may: what the process holds before and after the writes, the peak of the first write and
// the highest peak of any.
//
//   bench_settings_write [megabytes] [writes]     a value of 20 MB written 10 times unless given

#include "tests/testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 20;
    const int writes = argc > 2 ? std::atoi(argv[2]) : 10;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Hourwell.conf"));
    if (megabytes <= 0 || writes <= 0 || !hourwell::test::write_store_with_a_long_value(file, megabytes * 1'000'000)) {
        std::fprintf(stderr, "usage: bench_settings_write [megabytes] [writes]\n");
        return 1;
    }
    QSettings program(file, QSettings::IniFormat);
    QElapsedTimer timer;
    timer.start();
    const hourwell::test::WritesMemory memory = hourwell::test::memory_of_repeated_writes(program, writes);
    const auto mib = [](qint64 kib) { return double(kib) / 1024; };
    std::printf("value of %d MB, %d writes in %.1f s\n", megabytes, writes, double(timer.elapsed()) / 1000);
    std::printf("resident before the writes  %7.1f MiB\n", mib(memory.held_before));
    std::printf("resident after them         %7.1f MiB\n", mib(memory.held_after));
    std::printf("peak of the first write     %7.1f MiB\n", mib(memory.first_peak));
    std::printf("highest peak of any write   %7.1f MiB (%.2f times the first)\n", mib(memory.highest_peak),
                double(memory.highest_peak) / double(memory.first_peak));
    return memory.first_peak > 0 ? 0 : 1;
}
