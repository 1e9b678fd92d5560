// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The colour appearance and the group boxes' font style sheet.

#include "commands/appearance.h"

#include "app/Hourwell.h"
#include "app/MainWindow.h"
#include "ui/lightDarkStyles.h"
#include "ui/ui_mainwindow.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <algorithm>

namespace hourwell {

namespace {

// The template as written, one selector or declaration per line, indented as in a source file.
QString composed_group_box_style()
{
    const QString rule(16, ' ');
    const QString decl(20, ' ');
    const QStringList lines = {
        rule + "QGroupBox {{",
        decl + "border: 1px solid #888;",
        decl + "border-radius: 8px;",
        decl + "margin-top: 10px;",
        rule + "}}",
        rule + "QGroupBox::title {{",
        decl + "subcontrol-origin: margin;",
        decl + "left: 10px;",
        decl + "padding: 0 3px 0 3px;",
        rule + "}}",
        rule + "QGroupBox, QGroupBox * {{",
        decl + "{0};",
        rule + "}}",
        rule + "QLabel#age, QLabel#prob, QLabel#dday {{",
        decl + "font-weight: bold;",
        rule + "}}",
        rule + "QLabel#age {{",
        decl + "color: " + _color_age + ";",
        rule + "}}",
        rule + "QLabel#prob {{",
        decl + "color: " + _color_prob + ";",
        rule + "}}",
        rule + "QLabel#dday {{",
        decl + "color: " + _color_dday + ";",
        rule + "}}",
    };
    return '\n' + lines.join('\n');
}

// QGroupBox's own style option, the one it paints its title with.
class GroupBoxOption : public QGroupBox
{
public:
    using QGroupBox::initStyleOption;
};

// Starts the box's contents below its title where the title, in the font the box's sheet gives it, is taller than
// the room the sheet and the form leave; elsewhere the form's top margin (-1: the style's) stays. The form leaves the
// other sides of every box's layout at the style's margins.
void make_room_for_title(QGroupBox *box, int form_top)
{
    // Before the box is first polished, its font is not yet the sheet's.
    box->ensurePolished();
    QStyleOptionGroupBox option;
    (box->*&GroupBoxOption::initStyleOption)(&option);
    const QStyle *style = box->style();
    const QRect title = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    const QRect contents = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, box);
    const int form_margin = form_top >= 0 ? form_top : style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, box);
    const int top = top_margin_below_title(form_margin, title.y() + title.height(), contents.top());
    box->layout()->setContentsMargins(-1, top > form_margin ? top : form_top, -1, -1);
}

} // namespace

bool dark_mode_for(ColorScheme scheme)
{
    return scheme == ColorScheme::Dark;
}

QString qfont_to_css(const QFont &font)
{
    QStringList parts;
    if (!font.family().isEmpty())
        parts << QStringLiteral("font-family: '") + font.family() + '\'';
    if (font.pointSize() > 0)
        parts << QStringLiteral("font-size: %1pt").arg(font.pointSize());
    else if (font.pixelSize() > 0)
        parts << QStringLiteral("font-size: %1px").arg(font.pixelSize());
    parts << (font.bold() ? QStringLiteral("font-weight: bold") : QStringLiteral("font-weight: normal"));
    parts << (font.italic() ? QStringLiteral("font-style: italic") : QStringLiteral("font-style: normal"));
    QStringList decoration;
    if (font.underline())
        decoration << QStringLiteral("underline");
    if (font.strikeOut())
        decoration << QStringLiteral("line-through");
    if (!decoration.isEmpty())
        parts << QStringLiteral("text-decoration: ") + decoration.join(' ');
    return parts.join(QStringLiteral("; "));
}

QString group_box_style_template()
{
    static const QRegularExpression blanks(QStringLiteral("[ \t]+"));
    return composed_group_box_style().replace(blanks, QStringLiteral(" "));
}

QString group_box_style_sheet(const QString &gb_style, const QFont &font)
{
    // Format-string substitution: only the template's own braces are undoubled, never the inserted text.
    const QString css = qfont_to_css(font);
    QString sheet;
    sheet.reserve(gb_style.size() + css.size());
    for (qsizetype i = 0; i < gb_style.size(); ++i) {
        const QStringView rest = QStringView(gb_style).mid(i);
        if (rest.startsWith(QLatin1String("{0}"))) {
            sheet += css;
            i += 2;
        } else if (rest.startsWith(QLatin1String("{{")) || rest.startsWith(QLatin1String("}}"))) {
            sheet += rest.front();
            i += 1;
        } else {
            sheet += rest.front();
        }
    }
    return sheet;
}

int top_margin_below_title(int form_margin, int title_end, int contents_top)
{
    return std::max(form_margin, title_end - contents_top);
}

bool MainWindow::is_system_dark_mode() const
{
    return dark_mode_for(system_color_scheme());
}

void MainWindow::set_color_appearance()
{
    qApp->setStyleSheet(is_system_dark_mode() ? DARK_STYLESHEET : LIGHT_STYLESHEET);
}

void MainWindow::setGroupBoxStyle(const QFont &font)
{
    if (GBfirst_time) {
        lblAgeYearsValue->setObjectName(QStringLiteral("age"));
        lblAgeSecondsValue->setObjectName(QStringLiteral("age"));
        lblDeathProbabilityValue->setObjectName(QStringLiteral("prob"));
        lblYearsLeftValue->setObjectName(QStringLiteral("dday"));
        lblSecondsLeftValue->setObjectName(QStringLiteral("dday"));
        lblDDayValue->setObjectName(QStringLiteral("dday"));
        GBstyle = group_box_style_template();
        GBfirst_time = false;
    }
    const QString sheet = group_box_style_sheet(GBstyle, font);
    GroupBoxDates->setStyleSheet(sheet);
    GroupBoxAges->setStyleSheet(sheet);
    GroupBoxProbabilities->setStyleSheet(sheet);
    make_room_for_title(GroupBoxDates, _dates_box_top_margin);
    for (QGroupBox *box : {GroupBoxSex, GroupBoxAges, GroupBoxProbabilities})
        make_room_for_title(box, -1);
}

} // namespace hourwell
