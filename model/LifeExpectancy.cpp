// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// STUB: to be written.
#include "model/LifeExpectancy.h"

namespace hourwell {
const QString SSA_DataSource = QStringLiteral("https://www.ssa.gov/OACT/STATS/table4c6.html");
const QString SSA_DataDate = QStringLiteral("2023");
const QString SSA_DataRetrievalDate = QStringLiteral("July 2026");
const QString _life_expectancy_data;
LifeExpectData::LifeExpectData(double a, double mdp, double mle, double fdp, double fle)
    : age(a), deathProb{fdp, mdp}, lifeExpect{fle, mle} {}
QString LifeExpectData::toString() const { return {}; }
LifeExpectancy::LifeExpectancy(const QString &) : file_locale("en_us")
{
    life_data.emplace_back(0, 0.006015, 75.79, 0.005125, 81.06);
    life_data.emplace_back(119, 0.926604, 0.58, 0.926604, 0.58);
    max_age = 119;
}
std::pair<double, double> LifeExpectancy::get_probabilities(double, int sex) const
{
    return {life_data[0].deathProb[sex], life_data[0].lifeExpect[sex]};
}
void LifeExpectancy::_read_expectancy_data(const QString &) {}
} // namespace hourwell
