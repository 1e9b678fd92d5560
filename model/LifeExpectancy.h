// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// The life-table model: the built-in table, its parser, and the lookup of the probability of death and the
// life expectancy by age and sex. It uses no Qt widgets.

#include <QString>
#include <stdexcept>
#include <utility>
#include <vector>

namespace hourwell {

// Sex codes; they index both per-sex pairs of a row.
constexpr int female = 0;
constexpr int male = 1;

extern const QString SSA_DataSource;
extern const QString SSA_DataDate;
extern const QString SSA_DataRetrievalDate;
extern const QString _life_expectancy_data;

// A bad value handed to the model (a table line, a sex code).
class ValueError : public std::runtime_error
{
public:
    explicit ValueError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Any other failure of the model.
class GeneralError : public std::runtime_error
{
public:
    explicit GeneralError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

struct LifeExpectData
{
    LifeExpectData(double age, double male_death_prob, double male_life_expect, double female_death_prob,
                   double female_life_expect);
    QString toString() const;

    double age = 0;
    double deathProb[2] = {0, 0};
    double lifeExpect[2] = {0, 0};
};

class LifeExpectancy
{
public:
    // Reads the built-in table; another text in the same format can be given instead (the tests do).
    explicit LifeExpectancy(const QString &table_text = _life_expectancy_data);

    // (probability of dying within a year, remaining life expectancy in years)
    std::pair<double, double> get_probabilities(double age_now_in_years, int sex) const;

    std::vector<LifeExpectData> life_data;
    QString file_locale;
    double max_age = 0;

private:
    void _read_expectancy_data(const QString &table_text);
};

} // namespace hourwell
