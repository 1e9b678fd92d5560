// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The life-table model: the built-in text and table, the interpolated lookup, and the parser's numbers
// and errors.

#include "model/LifeExpectancy.h"
#include "tests/testsupport.h"

#include <QLocale>
#include <QScopeGuard>
#include <clocale>
#include <cmath>
#include <functional>
#include <limits>

using namespace hourwell;

namespace {

// NaN and infinity serve as test ages; infinity also gives nextafter its direction.
constexpr double nan_age = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite_age = std::numeric_limits<double>::infinity();

// Whether two doubles lie within a few units in the last place of each other.
bool within_ulps(double actual, double expected, int ulps = 4)
{
    // Steps outward from expected one representable double at a time. The default of 4 accepts
    // nine values centred on expected; a NaN actual fails every comparison.
    double low = expected;
    double high = expected;
    for (int i = 0; i < ulps; ++i) {
        low = std::nextafter(low, -infinite_age);
        high = std::nextafter(high, infinite_age);
    }
    return low <= actual && actual <= high;
}

QByteArray mismatch(double actual, double expected)
{
    // Seventeen significant digits, so any two different doubles print differently in a failure
    // message.
    return QByteArray("actual ") + QByteArray::number(actual, 'g', 17) + " expected " +
           QByteArray::number(expected, 'g', 17);
}

struct Outcome
{
    QString kind; // "ValueError", "GeneralError", "other" or "none"
    QString message;
};

// The specific exception types are caught before std::exception, so each is reported under its own
// name even if it derives from std::exception.
Outcome outcome_of(const std::function<void()> &action)
{
    try {
        action();
    } catch (const ValueError &e) {
        return {QStringLiteral("ValueError"), QString::fromUtf8(e.what())};
    } catch (const GeneralError &e) {
        return {QStringLiteral("GeneralError"), QString::fromUtf8(e.what())};
    } catch (const std::exception &e) {
        return {QStringLiteral("other"), QString::fromUtf8(e.what())};
    }
    return {QStringLiteral("none"), {}};
}

QString table_reading_message(int line_number, const QString &bad_line, const QString &problem)
{
    // The multi-argument arg fills %1 to %3 in one pass, so a '%' inside the bad line is not
    // substituted again.
    return QStringLiteral("Error at line %1 of expectancy data.<br/>"
                          "Each non-comment, non-blank line must contain seven numbers.<br/>"
                          "Bad line:<br/>%2<br/>Problem: %3")
        .arg(QString::number(line_number), bad_line, problem);
}

// The comment block, blank line and column headers of the built-in text: 28 lines.
QString built_in_header()
{
    // Fields 0 to 27 are the first 28 lines without the final break, so one is appended to keep
    // the header a run of whole lines.
    return _life_expectancy_data.section(QLatin1Char('\n'), 0, 27) + QLatin1Char('\n');
}

// The message expected whenever no pair of rows brackets the age.
const QString age_not_found = QStringLiteral("Internal error in LifeExpectancy.get_probabilities(): age not found.");

} // namespace

class TestLifeExpectancy : public QObject
{
    Q_OBJECT

private slots:
    void built_in_text_has_148_lines_each_ended_by_a_break();
    void built_in_text_has_the_fixed_lines_data();
    void built_in_text_has_the_fixed_lines();
    void built_in_table_has_120_rows_for_ages_0_to_119();
    void built_in_rows_hold_the_published_values_data();
    void built_in_rows_hold_the_published_values();
    void row_text_shows_age_then_male_then_female_data();
    void row_text_shows_age_then_male_then_female();

    void lookup_gives_the_worked_values_data();
    void lookup_gives_the_worked_values();
    void whole_age_gives_that_row_exactly();
    void small_negative_age_extrapolates_above_row_0();
    void age_just_below_max_age_lies_between_last_rows();
    void both_sexes_agree_from_age_109();
    void ages_need_not_be_whole_or_evenly_spaced();
    void lookup_errors_carry_their_messages_data();
    void lookup_errors_carry_their_messages();

    void table_number_read_by_us_convention_data();
    void table_number_read_by_us_convention();
    void data_line_reads_the_seven_numbers_before_its_comment();
    void bad_table_line_reports_line_and_problem_data();
    void bad_table_line_reports_line_and_problem();
    void text_without_data_lines_fails_data();
    void text_without_data_lines_fails();
    void reading_under_comma_locale_gives_same_numbers_and_keeps_it();
};

void TestLifeExpectancy::built_in_text_has_148_lines_each_ended_by_a_break()
{
    // With 148 breaks and a break at the end, the text has exactly 148 lines, and split yields an
    // empty 149th element.
    QCOMPARE(_life_expectancy_data.count(QLatin1Char('\n')), 148);
    QVERIFY(_life_expectancy_data.endsWith(QLatin1Char('\n')));
    const QStringList lines = _life_expectancy_data.split(QLatin1Char('\n'));
    // The revision line's wording is not fixed, so only its shape is checked.
    QVERIFY(lines.at(1).startsWith(QLatin1String("# ")) && lines.at(1).size() > 2); // the revision line
    for (int number = 29; number <= 148; ++number)
        QVERIFY2(lines.at(number - 1).size() == 61, qPrintable(QString::number(number)));
}

void TestLifeExpectancy::built_in_text_has_the_fixed_lines_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("title") << 1 << "# ----------------------------- THE DATA ----------------------------------";
    QTest::newRow("bare comment 12") << 12 << "#";
    QTest::newRow("bare comment 15") << 15 << "#";
    QTest::newRow("age unit") << 16 << "# 'Age' and 'Life Expect' are in years.";
    QTest::newRow("death probability unit") << 17 << "# 'P(death)' is the probability of dying within a year, 0.0-1.0.";
    QTest::newRow("alive unit") << 18 << "# 'Alive' is the number alive out of 100,000 live births.";
    QTest::newRow("bare comment 19") << 19 << "#";
    QTest::newRow("end of comment block") << 22 << "##";
    QTest::newRow("empty") << 23 << "";
    QTest::newRow("header sexes") << 24 << "#                 MALE                      FEMALE";
    QTest::newRow("header rules") << 25 << "#       --------------------------  --------------------------";
    QTest::newRow("header life") << 26 << "#                            Life                        Life";
    QTest::newRow("header names") << 27 << "#Age    P(death)    Alive   Expect  P(death)    Alive   Expect";
    QTest::newRow("header underlines") << 28 << "#---    --------   -------  ------  --------   -------  ------";
    QTest::newRow("age 0") << 29 << "  0     0.006015   100,000  75.79   0.005125   100,000  81.06";
    QTest::newRow("age 100") << 129 << "100     0.366568       999   2.04   0.329680     2,758   2.23";
    QTest::newRow("age 119") << 148 << "119     0.926604         0   0.58   0.926604         0   0.58";
}

void TestLifeExpectancy::built_in_text_has_the_fixed_lines()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    // section counts from 0, so line n is field n - 1.
    QCOMPARE(_life_expectancy_data.section(QLatin1Char('\n'), number - 1, number - 1), text);
}

void TestLifeExpectancy::built_in_table_has_120_rows_for_ages_0_to_119()
{
    const LifeExpectancy model;
    QCOMPARE(model.life_data.size(), std::size_t(120));
    for (int k = 0; k < 120; ++k)
        QCOMPARE(model.life_data[k].age, double(k));
    QCOMPARE(model.max_age, 119.0);
    // The built-in text is expected to be read with the "en_us" number convention.
    QCOMPARE(model.file_locale, QStringLiteral("en_us"));
    const LifeExpectData &row0 = model.life_data[0];
    // Exact double equality: the parser must give the same value as the literal, not one merely
    // close to it.
    QVERIFY(row0.deathProb[female] == 0.005125 && row0.deathProb[male] == 0.006015);
    QVERIFY(row0.lifeExpect[female] == 81.06 && row0.lifeExpect[male] == 75.79);
}

void TestLifeExpectancy::built_in_rows_hold_the_published_values_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<double>("male_p");
    QTest::addColumn<double>("male_le");
    QTest::addColumn<double>("female_p");
    QTest::addColumn<double>("female_le");
    QTest::newRow("0") << 0 << 0.006015 << 75.79 << 0.005125 << 81.06;
    QTest::newRow("1") << 1 << 0.000479 << 75.25 << 0.000392 << 80.48;
    QTest::newRow("23") << 23 << 0.001439 << 53.90 << 0.000546 << 58.83;
    QTest::newRow("24") << 24 << 0.001509 << 52.98 << 0.000582 << 57.86;
    QTest::newRow("50") << 50 << 0.005126 << 29.90 << 0.003030 << 33.45;
    QTest::newRow("100") << 100 << 0.366568 << 2.04 << 0.329680 << 2.23;
    QTest::newRow("108") << 108 << 0.541766 << 1.28 << 0.537185 << 1.29;
    QTest::newRow("109") << 109 << 0.568854 << 1.20 << 0.568854 << 1.20;
    QTest::newRow("112") << 112 << 0.658520 << 0.98 << 0.658520 << 0.98;
    QTest::newRow("113") << 113 << 0.691446 << 0.92 << 0.691446 << 0.92;
    QTest::newRow("118") << 118 << 0.882480 << 0.63 << 0.882480 << 0.63;
    QTest::newRow("119") << 119 << 0.926604 << 0.58 << 0.926604 << 0.58;
}

void TestLifeExpectancy::built_in_rows_hold_the_published_values()
{
    QFETCH(int, age);
    QFETCH(double, male_p);
    QFETCH(double, male_le);
    QFETCH(double, female_p);
    QFETCH(double, female_le);
    const LifeExpectancy model;
    const LifeExpectData &row = model.life_data.at(age);
    // The == comparisons need each parsed field to round to the same double as its literal.
    QVERIFY2(row.deathProb[male] == male_p, mismatch(row.deathProb[male], male_p));
    QVERIFY2(row.lifeExpect[male] == male_le, mismatch(row.lifeExpect[male], male_le));
    QVERIFY2(row.deathProb[female] == female_p, mismatch(row.deathProb[female], female_p));
    QVERIFY2(row.lifeExpect[female] == female_le, mismatch(row.lifeExpect[female], female_le));
}

void TestLifeExpectancy::row_text_shows_age_then_male_then_female_data()
{
    QTest::addColumn<double>("age");
    QTest::addColumn<double>("male_p");
    QTest::addColumn<double>("male_le");
    QTest::addColumn<double>("female_p");
    QTest::addColumn<double>("female_le");
    QTest::addColumn<QString>("text");
    // toString rounds the age to a whole number and the other fields to two decimals, male before
    // female. For example, 7.6 becomes 8, 0.123 becomes 0.12 and 0.5 becomes 0.50.
    QTest::newRow("built-in row 0") << 0.0 << 0.006015 << 75.79 << 0.005125 << 81.06
                                    << "lifeExpectData(0, 0.01, 75.79, 0.01, 81.06)";
    QTest::newRow("rounded fields") << 7.6 << 0.123 << 75.789 << 0.5 << 81.0649
                                    << "lifeExpectData(8, 0.12, 75.79, 0.50, 81.06)";
}

void TestLifeExpectancy::row_text_shows_age_then_male_then_female()
{
    QFETCH(double, age);
    QFETCH(double, male_p);
    QFETCH(double, male_le);
    QFETCH(double, female_p);
    QFETCH(double, female_le);
    QFETCH(QString, text);
    QCOMPARE(LifeExpectData(age, male_p, male_le, female_p, female_le).toString(), text);
}

void TestLifeExpectancy::lookup_gives_the_worked_values_data()
{
    QTest::addColumn<double>("age");
    QTest::addColumn<int>("sex");
    QTest::addColumn<double>("p_death");
    QTest::addColumn<double>("life_expect");
    QTest::newRow("0 male") << 0.0 << male << 0.006015 << 75.79;
    QTest::newRow("0 female") << 0.0 << female << 0.005125 << 81.06;
    // Halfway between rows 0 and 1: (0.006015 + 0.000479) / 2 = 0.003247 and (75.79 + 75.25) / 2 =
    // 75.52.
    QTest::newRow("0.5 male") << 0.5 << male << 0.003247 << 75.52;
    // 0.7 of the way from row 23 to row 24: 0.001439 + 0.7 × 0.00007 = 0.001488 and 53.90 − 0.7 ×
    // 0.92 = 53.256.
    QTest::newRow("23.7 male") << 23.7 << male << 0.001488 << 53.256;
    QTest::newRow("23.7 female") << 23.7 << female << 0.0005712 << 58.151;
    QTest::newRow("50 male") << 50.0 << male << 0.005126 << 29.90;
    QTest::newRow("50 female") << 50.0 << female << 0.003030 << 33.45;
    // From row 109 the sexes share values, so both give (0.882480 + 0.926604) / 2 = 0.904542 and
    // (0.63 + 0.58) / 2 = 0.605.
    QTest::newRow("118.5 male") << 118.5 << male << 0.904542 << 0.605;
    QTest::newRow("118.5 female") << 118.5 << female << 0.904542 << 0.605;
    // Below row 0 the line through rows 0 and 1 is extended: 0.006015 + (0.006015 − 0.000479) =
    // 0.011551 and 75.79 + 0.54 = 76.33.
    QTest::newRow("-1 male") << -1.0 << male << 0.011551 << 76.33;
    QTest::newRow("-1 female") << -1.0 << female << 0.009858 << 81.64;
}

void TestLifeExpectancy::lookup_gives_the_worked_values()
{
    QFETCH(double, age);
    QFETCH(int, sex);
    QFETCH(double, p_death);
    QFETCH(double, life_expect);
    const auto [p, le] = LifeExpectancy().get_probabilities(age, sex);
    // Interpolation rounds, so these rows get a few ulps of slack instead of exact equality.
    QVERIFY2(within_ulps(p, p_death), mismatch(p, p_death));
    QVERIFY2(within_ulps(le, life_expect), mismatch(le, life_expect));
}

void TestLifeExpectancy::whole_age_gives_that_row_exactly()
{
    const LifeExpectancy model;
    // Stops at 118 because age 119 has no row above it and is expected to fail.
    for (int k = 0; k <= 118; ++k) {
        for (int sex : {female, male}) {
            const auto [p, le] = model.get_probabilities(k, sex);
            const LifeExpectData &row = model.life_data[k];
            // A whole age must return the row's stored value exactly, with no rounding from a zero
            // interpolation weight.
            QVERIFY2(p == row.deathProb[sex], QByteArray::number(k) + ": " + mismatch(p, row.deathProb[sex]));
            QVERIFY2(le == row.lifeExpect[sex], QByteArray::number(k) + ": " + mismatch(le, row.lifeExpect[sex]));
        }
    }
}

void TestLifeExpectancy::small_negative_age_extrapolates_above_row_0()
{
    const LifeExpectancy model;
    // Row 0's value plus 0.001 of the slope: 0.006015 + 0.001 × 0.005536 = 0.006020536, and the
    // life value grows by 0.00054.
    const auto [male_p, male_le] = model.get_probabilities(-0.001, male);
    QVERIFY2(within_ulps(male_p, 0.006020536), mismatch(male_p, 0.006020536));
    QVERIFY2(within_ulps(male_le, 75.79054), mismatch(male_le, 75.79054));
    const auto [female_p, female_le] = model.get_probabilities(-0.001, female);
    QVERIFY2(within_ulps(female_p, 0.005129733), mismatch(female_p, 0.005129733));
    QVERIFY2(within_ulps(female_le, 81.06058), mismatch(female_le, 81.06058));
}

void TestLifeExpectancy::age_just_below_max_age_lies_between_last_rows()
{
    // 0.999 of the way from row 118 to row 119: 0.882480 + 0.999 × 0.044124 = 0.926559876 and 0.63
    // − 0.999 × 0.05 = 0.58005.
    const auto [p, le] = LifeExpectancy().get_probabilities(118.999, male);
    QVERIFY2(within_ulps(p, 0.926559876), mismatch(p, 0.926559876));
    QVERIFY2(within_ulps(le, 0.58005), mismatch(le, 0.58005));
}

void TestLifeExpectancy::both_sexes_agree_from_age_109()
{
    const LifeExpectancy model;
    // Every age here interpolates between rows from 109 on, where both sexes hold equal values, so
    // the pairs must match exactly.
    for (double age : {109.0, 109.5, 112.25, 117.75, 118.999})
        QVERIFY2(model.get_probabilities(age, male) == model.get_probabilities(age, female), QByteArray::number(age));
    // Age 108.5 uses row 108, whose values differ by sex.
    QVERIFY(model.get_probabilities(108.5, male) != model.get_probabilities(108.5, female));
}

void TestLifeExpectancy::ages_need_not_be_whole_or_evenly_spaced()
{
    const LifeExpectancy model(QStringLiteral("0.5  0.1 1 10   0.2 1 20\n"
                                              "2.25 0.3 1 6.5  0.4 1 13\n"
                                              "3    0.5 1 5    0.6 1 10"));
    QCOMPARE(model.max_age, 3.0);
    // Weight (1.375 − 0.5) / (2.25 − 0.5) = 0.5. This gives male (0.1 + 0.3) / 2 = 0.2 and (10 +
    // 6.5) / 2 = 8.25, and female 0.3 and 16.5.
    const auto [male_p, male_le] = model.get_probabilities(1.375, male); // halfway between 0.5 and 2.25
    QVERIFY2(within_ulps(male_p, 0.2), mismatch(male_p, 0.2));
    QVERIFY2(within_ulps(male_le, 8.25), mismatch(male_le, 8.25));
    const auto [female_p, female_le] = model.get_probabilities(1.375, female);
    QVERIFY2(within_ulps(female_p, 0.3), mismatch(female_p, 0.3));
    QVERIFY2(within_ulps(female_le, 16.5), mismatch(female_le, 16.5));
    // An age equal to a non-integer row age returns that row unchanged.
    QVERIFY(model.get_probabilities(2.25, male) == std::make_pair(0.3, 6.5));
}

void TestLifeExpectancy::lookup_errors_carry_their_messages_data()
{
    QTest::addColumn<QString>("table"); // empty: the built-in table
    QTest::addColumn<double>("age");
    QTest::addColumn<int>("sex");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    const QString sex_2 =
        QStringLiteral("LifeExpectancy.get_probabilities: sex must be 1 for male or 0 for female (not 2).");
    QTest::newRow("sex 2") << QString() << 50.0 << 2 << "ValueError" << sex_2;
    // The sex is checked before the age, so even an age that cannot be found reports the sex
    // error.
    QTest::newRow("sex 2 wins over age 119") << QString() << 119.0 << 2 << "ValueError" << sex_2;
    QTest::newRow("sex 2 wins over NaN age") << QString() << nan_age << 2 << "ValueError" << sex_2;
    QTest::newRow("sex -1") << QString() << 0.0 << -1 << "ValueError"
                            << "LifeExpectancy.get_probabilities: sex must be 1 for male or 0 for female (not -1).";
    QTest::newRow("119 male") << QString() << 119.0 << male << "GeneralError" << age_not_found;
    QTest::newRow("119 female") << QString() << 119.0 << female << "GeneralError" << age_not_found;
    QTest::newRow("150") << QString() << 150.0 << male << "GeneralError" << age_not_found;
    QTest::newRow("infinite") << QString() << infinite_age << female << "GeneralError" << age_not_found;
    // NaN fails every comparison, so no bracketing rows are found and the age error results.
    QTest::newRow("NaN male") << QString() << nan_age << male << "GeneralError" << age_not_found;
    QTest::newRow("NaN female") << QString() << nan_age << female << "GeneralError" << age_not_found;
    // One row cannot bracket any age, and extrapolating would need a second row.
    QTest::newRow("single row has no upper row") << "5 0.1 1 2 0.2 3 4\n"
                                                 << 1.0 << male << "GeneralError" << age_not_found;
    // Age 1 lies below both rows of age 5, and the line through two rows of equal age would divide
    // by zero.
    QTest::newRow("bracketing rows of the same age")
        << "5 0.1 1 2 0.2 3 4\n5 0.3 1 1 0.4 3 2\n"
        << 1.0 << male << "GeneralError"
        << "LifeExpectancy.get_probabilities: age_high equals age_low;\nresult would be to divide by zero.";
}

void TestLifeExpectancy::lookup_errors_carry_their_messages()
{
    QFETCH(QString, table);
    QFETCH(double, age);
    QFETCH(int, sex);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // An empty table string selects the built-in table.
    const LifeExpectancy model = table.isEmpty() ? LifeExpectancy() : LifeExpectancy(table);
    // The lambda captures by reference and runs inside outcome_of, which turns any throw into a
    // kind and a message.
    const Outcome outcome = outcome_of([&] { model.get_probabilities(age, sex); });
    QCOMPARE(outcome.kind, kind);
    QCOMPARE(outcome.message, message);
}

void TestLifeExpectancy::table_number_read_by_us_convention_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<double>("value");
    // Commas are dropped wherever they appear, and the point is always the decimal mark.
    QTest::newRow("hundred thousand") << "100,000" << 100000.0;
    QTest::newRow("thousands grouped") << "2,758" << 2758.0;
    QTest::newRow("commas anywhere") << "1,0,0,0" << 1000.0;
    QTest::newRow("grouping and decimals") << "12,345.25" << 12345.25;
    QTest::newRow("negative") << "-1.5" << -1.5;
    QTest::newRow("explicit plus") << "+2" << 2.0;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("negative exponent") << "2.5E-1" << 0.25;
    QTest::newRow("no leading digit") << ".5" << 0.5;
}

void TestLifeExpectancy::table_number_read_by_us_convention()
{
    QFETCH(QString, token);
    QFETCH(double, value);
    // The token stands in every stored field of the line, so each of them is read the same way.
    const QString line = QStringLiteral("%1 %1 7 %1 %1 7 %1\n").arg(token);
    const LifeExpectancy model(line);
    const LifeExpectData &row = model.life_data.at(0);
    QCOMPARE(row.age, value);
    QCOMPARE(row.deathProb[male], value);
    QCOMPARE(row.lifeExpect[male], value);
    QCOMPARE(row.deathProb[female], value);
    QCOMPARE(row.lifeExpect[female], value);
}

void TestLifeExpectancy::data_line_reads_the_seven_numbers_before_its_comment()
{
    // Tabs and runs of blanks both separate fields, and the numbers after '#' are ignored.
    const LifeExpectancy model(QStringLiteral("  3\t0.25  100,000 70.5\t 0.125 2,758 80.75   # remark 8 9 x\n"));
    QCOMPARE(model.life_data.size(), std::size_t(1));
    const LifeExpectData &row = model.life_data[0];
    QCOMPARE(row.age, 3.0);
    QCOMPARE(row.deathProb[male], 0.25);
    QCOMPARE(row.lifeExpect[male], 70.5);
    QCOMPARE(row.deathProb[female], 0.125);
    QCOMPARE(row.lifeExpect[female], 80.75);
    QCOMPARE(model.max_age, 3.0);
}

void TestLifeExpectancy::bad_table_line_reports_line_and_problem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line_number");
    QTest::addColumn<QString>("bad_line");
    QTest::addColumn<QString>("problem");
    const QString good = QStringLiteral("0 0.1 1 2.5 0.2 3 3.5\n");
    // Row 0 of the built-in text with its last field cut off.
    const QString six = QStringLiteral("  0     0.006015   100,000  75.79   0.005125   100,000");

    QTest::newRow("right after the built-in header is line 29") << built_in_header() + six + '\n'
                                                                << 29 << six << "expected 7 numbers, found 6.";
    QTest::newRow("blank, tab and comment lines are counted")
        << "\n \t \n\t# note\n   # indented note\n" + good + "1 2 3 4 5 6 7 8\n"
        << 6 << "1 2 3 4 5 6 7 8"
        << "expected 7 numbers, found 8.";
    // The bad line is quoted as written, keeping its leading tab, trailing blanks and comment, but
    // without its line break.
    QTest::newRow("line given as written, with blanks and comment") << "\t 1 2 3 4 5 6   # seventh missing \t\n"
                                                                    << 1 << "\t 1 2 3 4 5 6   # seventh missing \t"
                                                                    << "expected 7 numbers, found 6.";
    QTest::newRow("comment cut before counting") << good + "1 2 3 4 5 6 # 7\n"
                                                 << 2 << "1 2 3 4 5 6 # 7"
                                                 << "expected 7 numbers, found 6.";
    QTest::newRow("letters named in quotes") << "0 0.1 abc 2.5 0.2 3 3.5\n"
                                             << 1 << "0 0.1 abc 2.5 0.2 3 3.5"
                                             << "'abc' is not a number.";
    // Each token is validated before the count, so a bad token is named even when the count is
    // also wrong.
    QTest::newRow("bad token wins over wrong count") << "0 x 1\n"
                                                     << 1 << "0 x 1"
                                                     << "'x' is not a number.";
    QTest::newRow("first bad token named") << "0 1e 2 zz 4 5 6\n"
                                           << 1 << "0 1e 2 zz 4 5 6"
                                           << "'1e' is not a number.";
    // The token is named after its commas are removed: "12,3,4x" becomes "1234x".
    QTest::newRow("token named without its commas")
        << "0 0.1 12,3,4x 2.5 0.2 3 3.5" << 1 << "0 0.1 12,3,4x 2.5 0.2 3 3.5"
        << "'1234x' is not a number.";
    QTest::newRow("two decimal points") << "0 0.1 1 2.5.1 0.2 3 3.5\n"
                                        << 1 << "0 0.1 1 2.5.1 0.2 3 3.5"
                                        << "'2.5.1' is not a number.";
    // Words for NaN and infinity are rejected in any case, with or without a sign, even when
    // commas split them.
    QTest::newRow("nan") << "nan 0.1 1 2.5 0.2 3 3.5\n"
                         << 1 << "nan 0.1 1 2.5 0.2 3 3.5"
                         << "'nan' is not a number.";
    QTest::newRow("inf") << "0 inf 1 2.5 0.2 3 3.5\n"
                         << 1 << "0 inf 1 2.5 0.2 3 3.5"
                         << "'inf' is not a number.";
    QTest::newRow("-inf") << "0 0.1 1 2.5 0.2 3 -inf\n"
                          << 1 << "0 0.1 1 2.5 0.2 3 -inf"
                          << "'-inf' is not a number.";
    QTest::newRow("NaN in capitals after a good row") << good + "1 0.1 1 2.5 NaN 3 3.5\n"
                                                      << 2 << "1 0.1 1 2.5 NaN 3 3.5"
                                                      << "'NaN' is not a number.";
    QTest::newRow("+INF with grouping commas") << "0 0.1 1 2.5 0.2 3 +I,NF\n"
                                               << 1 << "0 0.1 1 2.5 0.2 3 +I,NF"
                                               << "'+INF' is not a number.";
    QTest::newRow("later line after good rows") << good + good + "0 0.1 1 2.5 0.2 3\n"
                                                << 3 << "0 0.1 1 2.5 0.2 3"
                                                << "expected 7 numbers, found 6.";
    // A last line without a break is still read and checked.
    QTest::newRow("last line without its break") << good + "1 2 3" << 2 << "1 2 3"
                                                 << "expected 7 numbers, found 3.";
}

void TestLifeExpectancy::bad_table_line_reports_line_and_problem()
{
    QFETCH(QString, text);
    QFETCH(int, line_number);
    QFETCH(QString, bad_line);
    QFETCH(QString, problem);
    // The constructor is expected to throw, so the model is never used.
    const Outcome outcome = outcome_of([&] { LifeExpectancy model(text); });
    QCOMPARE(outcome.kind, QStringLiteral("ValueError"));
    QCOMPARE(outcome.message, table_reading_message(line_number, bad_line, problem));
}

void TestLifeExpectancy::text_without_data_lines_fails_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("one line break") << "\n";
    QTest::newRow("blanks and tabs") << " \t \n\t\n";
    QTest::newRow("built-in header alone") << built_in_header();
}

void TestLifeExpectancy::text_without_data_lines_fails()
{
    QFETCH(QString, text);
    const Outcome outcome = outcome_of([&] { LifeExpectancy model(text); });
    // With no data lines there is no bad line to report, so a GeneralError is expected rather than
    // a ValueError; only its message being non-empty is checked.
    QCOMPARE(outcome.kind, QStringLiteral("GeneralError"));
    QVERIFY(!outcome.message.isEmpty());
}

void TestLifeExpectancy::reading_under_comma_locale_gives_same_numbers_and_keeps_it()
{
    const LifeExpectancy reference;
    // Copied, because the string setlocale returns may be overwritten by a later call.
    const QByteArray locale_before = std::setlocale(LC_ALL, nullptr);
    const QLocale default_before;
    // Puts back the C locale and Qt's default locale even when the test is skipped or fails.
    const auto restore = qScopeGuard([&] {
        std::setlocale(LC_ALL, locale_before.constData());
        QLocale::setDefault(default_before);
    });
    // Without the German locale the test cannot show anything, so it is skipped rather than
    // failed.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        QSKIP("the de_DE.UTF-8 locale is not generated on this machine");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Confirms that the C library really uses a comma as its decimal mark now.
    QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));

    const LifeExpectancy under_german;
    QCOMPARE(under_german.life_data.size(), reference.life_data.size());
    for (std::size_t k = 0; k < reference.life_data.size(); ++k) {
        const LifeExpectData &got = under_german.life_data[k];
        const LifeExpectData &want = reference.life_data[k];
        // Every field must be bit-equal to the one read under the original locale.
        QVERIFY2(got.age == want.age && got.deathProb[male] == want.deathProb[male] &&
                     got.deathProb[female] == want.deathProb[female] && got.lifeExpect[male] == want.lifeExpect[male] &&
                     got.lifeExpect[female] == want.lifeExpect[female],
                 qPrintable(got.toString()));
    }
    QVERIFY(under_german.life_data[0].deathProb[male] == 0.006015);
    // Commas must still be read as grouping marks, not as decimal marks: "2,758" is 2758, not
    // 2.758.
    const LifeExpectData grouped =
        LifeExpectancy(QStringLiteral("2,758 0.5 100,000 1,000.25 0.25 2,758 75.5")).life_data[0];
    QCOMPARE(grouped.age, 2758.0);
    QCOMPARE(grouped.lifeExpect[male], 1000.25);

    // Reading must leave the process locale as it was set, without resetting or replacing it.
    QCOMPARE(QByteArray(std::setlocale(LC_ALL, nullptr)), QByteArray("de_DE.UTF-8"));
    QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));
}

HOURWELL_TEST_MAIN(TestLifeExpectancy)
#include "tst_lifeexpectancy.moc"
