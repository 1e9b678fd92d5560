// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The help document and the about box text, composed from the program's identity.

#include "app/texts.h"

#include "app/Hourwell.h"
#include "model/LifeExpectancy.h"

namespace hourwell {

namespace {

// The no-break space keeps a caption or a menu path on one line.
const QChar nbsp(0x00A0);
// These stand for the arrow keys in the birth-date section. The arrow character separates the
// steps of a menu path in the font and uninstall sections.
const QChar up_key(0x25B2);
const QChar down_key(0x25BC);
const QChar arrow(0x2192);

// Named by the help's License section and by the about box's last line.
const QString _licence_name = QStringLiteral("MIT License");

// Both text and color go into the markup as they are, with no escaping. So color must hold no
// double quote, and any markup in text is rendered rather than shown.
QString caption(const QString &text, const QString &color)
{
    return QStringLiteral("<b><font color=\"") + color + QStringLiteral("\">") + text + QStringLiteral("</font></b>");
}

// Opens the html and body elements but does not close them. licence_section closes them, so
// compose_help_text must put this first and licence_section last.
QString frame_head(const QString &app_name)
{
    return QStringLiteral("<!DOCTYPE html>\n"
                          "\n"
                          "<html lang=\"en-US\">\n"
                          "<head>\n"
                          "<meta charset=\"utf-8\">\n"
                          "<title>") +
           app_name + QStringLiteral(" Help</title>\n</head>\n<body>\n<h2>") + app_name +
           QStringLiteral(" Help</h2>\n");
}

// The data link and the two dates come from the constants of LifeExpectancy.h and are inserted
// unescaped. The link's href therefore follows whatever SSA_DataSource holds.
QString introduction(const QString &app_name)
{
    return QStringLiteral("<p>When given your birthdate and sex, ") + app_name +
           QStringLiteral(" shows your life expectancy\n"
                          "and your probability of dying within twelve months, updated every second.</p>\n"
                          "<p>All results are based on\n"
                          "<a href=\"") +
           SSA_DataSource + QStringLiteral("\">USA Social Security actuarial data</a> for \n") + SSA_DataDate +
           QStringLiteral(" (the latest available as of ") + SSA_DataRetrievalDate +
           QStringLiteral(").\n"
                          "Don't take the results too seriously. They are for entertainment only.\n"
                          "The results are estimates for a large group of people of your age; for you they give\n"
                          "only a <em>very rough estimate</em> of your date of death.</p>\n"
                          "<p>Your life expectancy is not constant. As you grow older, your risk of having died\n"
                          "in the past is zero, so your expected date of death keeps moving further into the\n"
                          "future, at a rate that depends on your current age.</p>\n");
}

// The only section that does not name the program, so it takes no argument.
QString birth_date_section()
{
    return QStringLiteral("<h3>Set Your Birth Date and Sex</h3>\n"
                          "<p><b>Birth Date</b>: set your birth date as YYYY-MM-DD (year-month-day,\n"
                          "for example 1952-01-30). The <code>Tab</code> key moves among year, month and day.\n"
                          "Pressing and holding either the ") +
           up_key + QStringLiteral(" or ") + down_key +
           QStringLiteral(" key changes a value quickly. You can also type\n"
                          "the desired value in each position. The birth date cannot be set too far in the past\n"
                          "or in the future.</p>\n"
                          "<p><b>Sex</b>: select your sex by clicking the <code>Male</code> or <code>Female</code>\n"
                          "radio button.</p>\n");
}

// Both captions use _color_age. The birth-at-midnight sentence matches age_in_seconds, which
// counts from the first instant of the birth date.
QString age_section(const QString &app_name)
{
    return QStringLiteral("<h3>Your Age</h3>\n<p>") + caption(QStringLiteral("Years"), _color_age) +
           QStringLiteral(" shows your age now\nin years.<br>\n") + caption(QStringLiteral("Seconds"), _color_age) +
           QStringLiteral(" shows your age now\nin seconds.<br>\n") + app_name +
           QStringLiteral(" assumes you were born at midnight at the beginning of your birth date.</p>\n");
}

// The probability caption takes _color_prob. Years Left, Seconds Left and D-Day share _color_dday,
// since all three describe the same expected time of death.
QString expectancy_section()
{
    return QStringLiteral("<h3>Your Life Expectancy</h3>\n<p>") +
           caption(QStringLiteral("Death") + nbsp + QStringLiteral("Probability"), _color_prob) +
           QStringLiteral(" is the likelihood, shown as a percentage, that you will die\n"
                          "within the next twelve months.<br><br>\n") +
           caption(QStringLiteral("Years") + nbsp + QStringLiteral("Left"), _color_dday) +
           QStringLiteral(" is the median time until a person of your age and sex will die.<br>\n") +
           caption(QStringLiteral("Seconds") + nbsp + QStringLiteral("Left"), _color_dday) +
           QStringLiteral(" is the same amount of time expressed in seconds.<br>\n") +
           caption(QStringLiteral("D-Day"), _color_dday) +
           QStringLiteral(" is your expected date of death: the date when half the people of your\n"
                          "age and sex now will have died, also known as the median age of death.\n"
                          "<em>Note well</em>: if you are about forty years old or older, your D-Day moves\n"
                          "further into the future every few seconds.</p>\n");
}

// The menu path sits in a code element, joined by the arrow with a no-break space inside "Change
// Font...". The whole item name therefore stays on one line.
QString font_section(const QString &app_name)
{
    return QStringLiteral("<h3>Selecting a Font</h3>\n"
                          "<p>To select a font for ") +
           app_name + QStringLiteral(", click menu item <code>Edit") + arrow + QStringLiteral("Change") + nbsp +
           QStringLiteral("Font...</code>\n"
                          "and select an application-wide font family, style, weight and point size.\n"
                          "The selection is retained across runs of ") +
           app_name +
           QStringLiteral(".\n"
                          "(<code>Change Font</code> was moved to the <code>Edit</code> menu because the\n"
                          "<code>View</code> menu always has an <code>Enter Full Screen</code> item.)</p>\n");
}

// log_path appears inside quotes in a code element. help_file_text later hides the home-folder
// part of it when the help file is written.
QString log_section(const QString &log_path)
{
    return QStringLiteral("<h3>Log File</h3>\n"
                          "<p>If an error occurs it is logged in file<br>\n"
                          "<code>\"") +
           log_path + QStringLiteral("\"</code>.</p>\n");
}

// The menu item name repeats app_name, so the item reads "Uninstall" followed by the program's
// name.
QString uninstall_section(const QString &app_name)
{
    return QStringLiteral("<h3>Uninstalling ") + app_name + QStringLiteral("</h3>\n<p>To uninstall ") + app_name +
           QStringLiteral(" click menu item\n<code>Help") + arrow + QStringLiteral("Uninstall") + nbsp + app_name +
           QStringLiteral("...</code> and answer two questions.</p>\n");
}

// Also ends the body and html elements that frame_head opened. Any section added after this one in
// compose_help_text would fall outside the document.
QString licence_section(const QString &app_name)
{
    return QStringLiteral("<h3>License</h3>\n<p>") + app_name + QStringLiteral(" is released under the ") +
           _licence_name +
           QStringLiteral(".\n"
                          "Copyright (c) 2026 the developers of ") +
           app_name +
           QStringLiteral(".\n"
                          "Permission is hereby granted, free of charge, to any person obtaining a copy of ") +
           app_name +
           QStringLiteral(
               "\nand its documentation, to use, copy, modify, merge, publish, distribute, sublicense and/or\n"
               "sell it, and to permit persons to whom it is furnished to do so, provided that the above copyright\n"
               "notice and this permission notice are included in all copies or substantial portions.\n") +
           app_name +
           QStringLiteral(" is provided \"as is\", without warranty of any kind, express or implied.\n"
                          "In no event shall the authors be liable for any claim, damages or other liability\n"
                          "arising from its use.</p>\n"
                          "</body>\n"
                          "</html>\n");
}

} // namespace

// The order of the concatenation is the order of the sections in the shown help. Only frame_head
// and licence_section are tied to the ends.
QString compose_help_text(const QString &app_name, const QString &log_path)
{
    return frame_head(app_name) + introduction(app_name) + birth_date_section() + age_section(app_name) +
           expectancy_section() + font_section(app_name) + log_section(log_path) + uninstall_section(app_name) +
           licence_section(app_name);
}

// The mailto link fills in the subject line. For example, app_name "Hourwell" and release "1.0"
// give subject=Hourwell%201.0, where %20 encodes the space between them.
QString compose_about_text(const QString &app_name, const QString &email, const QString &release, const QString &date,
                           const QString &author, const QString &url)
{
    const QStringList lines = {
        app_name + QStringLiteral(" is by ") + author + QStringLiteral(".<br>"),
        QStringLiteral("Email: <a href=\"mailto:") + email + QStringLiteral("?subject=") + app_name +
            QStringLiteral("%20") + release + QStringLiteral("\">") + email + QStringLiteral("</a><br>"),
        QStringLiteral("Version: ") + release + QStringLiteral("<br>"),
        QStringLiteral("Date: ") + date + QStringLiteral("<br>"),
        QStringLiteral("Updates: ") + url + QStringLiteral("<br>"),
        QStringLiteral("License: ") + _licence_name,
    };
    // Every line but the last ends in <br>, which makes the break when the text is shown as rich
    // text. The newline only separates the lines in the plain string.
    return lines.join('\n');
}

// The prefix is found by plain, case-sensitive text search, not only in paths. Any other
// occurrence in the help text is replaced as well.
QString help_file_text(const QString &help_text, const QString &home_prefix)
{
    // An empty prefix would match between every two characters.
    if (home_prefix.isEmpty())
        return help_text;
    // The copy is needed because help_text is const and replace works in place. The placeholder is
    // escaped so that the angle brackets show rather than open a tag. For example, prefix
    // "/Users/x/" turns "/Users/x/Library/h.log" into "/Users/&lt;your name&gt;/Library/h.log".
    return QString(help_text).replace(home_prefix, QStringLiteral("/Users/&lt;your name&gt;/"));
}

QString help_home_prefix()
{
    // QStringLiteral needs a string literal, so the build must define HOURWELL_HELP_HOME_PREFIX as
    // one. The prefix is thus fixed at build time, not read from the running user's environment.
    return QStringLiteral(HOURWELL_HELP_HOME_PREFIX);
}

} // namespace hourwell
