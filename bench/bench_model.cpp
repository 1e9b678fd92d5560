// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// Cost of building the model from its built-in table (once per start) and of one lookup (once a second).
// Run with -tickcounter for CPU ticks or -iterations N for a fixed count; the default is wall time.
#include "model/LifeExpectancy.h"

#include <QTest>

using namespace hourwell;

namespace {
volatile double sink = 0; // keeps the measured work from being optimised away
} // namespace

class BenchModel : public QObject
{
    Q_OBJECT

private slots:
    void parse_built_in_table()
    {
        QBENCHMARK
        {
            const LifeExpectancy model;
            sink = model.max_age;
        }
    }

    void get_probabilities_data()
    {
        // The lookup scans from the first row, so its cost grows with the age.
        QTest::addColumn<double>("age");
        QTest::newRow("age 0.5") << 0.5;
        QTest::newRow("age 45.3") << 45.3;
        QTest::newRow("age 118.5") << 118.5;
    }

    void get_probabilities()
    {
        QFETCH(double, age);
        const LifeExpectancy model;
        QBENCHMARK
        {
            sink = model.get_probabilities(age, male).first;
        }
    }
};

QTEST_GUILESS_MAIN(BenchModel)
#include "bench_model.moc"
