// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The light and dark application style sheets: Qt accepts them, their rules read back as intended, and the
// colours they name are the ones painted.

#include "tests/testsupport.h"
#include "ui/lightDarkStyles.h"
#include "ui/ui_mainwindow.h"

#include <QtWidgets>

using namespace hourwell;

namespace {

// Checks the two application style sheets in three ways. Qt's own parser must accept them without
// its warning, a small text reader must find exactly the rules of a hand-written table in the same
// order, and rendered widgets must show the named colours at chosen pixels. The reader turns each
// sheet into a list of selector and declaration lists. expected_rules picks the light or dark
// column of the table, skipping rows a sheet lacks, and index_of and rule_for look rules up by
// their first selector. Warnings are caught by swapping in a message handler while a whole form
// renders, and each test that sets the application sheet clears it again before comparing.
struct Rule
{
    QStringList selectors;
    QStringList declarations;
};

// A small reader: comments out, one rule per closing brace, selectors split at commas and declarations at
// semicolons, white space (line breaks included) folded to single blanks.
QList<Rule> read_rules(QString sheet)
{
    // The non-greedy [\s\S] lets a comment span lines while two comments are still removed
    // separately.
    sheet.remove(QRegularExpression(QStringLiteral(R"(/\*[\s\S]*?\*/)")));
    QList<Rule> rules;
    // Splitting at '}' leaves the text after the last brace as a final chunk, which is skipped
    // when blank.
    for (const QString &chunk : sheet.split('}')) {
        if (chunk.trimmed().isEmpty())
            continue;
        const int open = chunk.indexOf('{');
        Rule rule;
        // simplified folds a line break inside a selector into one blank, which is how the page
        // rule's middle selector reads as a descendant pair.
        for (const QString &selector : chunk.left(open).split(','))
            rule.selectors << selector.simplified();
        // The last declaration's ';' leaves an empty piece, which is skipped here.
        for (const QString &declaration : chunk.mid(open + 1).split(';'))
            if (!declaration.trimmed().isEmpty())
                rule.declarations << declaration.simplified();
        rules << rule;
    }
    return rules;
}

QStringList comments(const QString &sheet)
{
    QStringList found;
    // Only comments with one blank inside each delimiter are captured, each returned without those
    // blanks.
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral(R"(/\* (.*?) \*/)")).globalMatch(sheet);
    while (it.hasNext())
        found << it.next().captured(1);
    return found;
}

// One row per rule: the selectors both sheets share, then each sheet's declarations in sheet
// order.
struct TableRow
{
    QStringList selectors;
    QStringList light; // empty: the light sheet has no such rule
    // Empty would mean the dark sheet has no such rule, the same as for light.
    QStringList dark;
};

// The intended rules of both sheets, in order.
const QList<TableRow> &table()
{
    static const QList<TableRow> rows = {
        {{"QWidget"}, {"background-color: #d5d2c9", "color: #000000"}, {"background-color: #353535", "color: #ffffff"}},
        {{"QLineEdit", "QPlainTextEdit", "QTextEdit", "QSpinBox", "QDoubleSpinBox", "QComboBox", "QDateEdit",
          "QTimeEdit", "QDateTimeEdit", "QSpinBox::up-button", "QSpinBox::down-button"},
         {"background-color: #ffffff", "color: #000000", "selection-background-color: #0078d7",
          "selection-color: #ffffff", "border: 1px solid #c0c0c0", "border-radius: 3px"},
         {"background-color: #2a2a2a", "color: #ffffff", "selection-background-color: #2a82da",
          "selection-color: #ffffff", "border: 1px solid #202020", "border-radius: 3px"}},
        {{"QListWidget"},
         {"background-color: #f5f2e9", "color: #000000", "selection-background-color: #0078d7",
          "selection-color: #ffffff", "border: 1px solid #c0c0c0", "border-radius: 3px"},
         {"background-color: #3a3a3a", "color: #ffffff", "selection-background-color: #2a82da",
          "selection-color: #ffffff", "border: 1px solid #202020", "border-radius: 3px"}},
        {{"QPushButton", "QToolButton"},
         {"background-color: #efefef", "color: #000000", "border: 1px solid #c0c0c0", "border-radius: 4px",
          "padding: 4px 8px"},
         {"background-color: #353535", "color: #ffffff", "border: 1px solid #808080", "border-radius: 4px",
          "padding: 4px 8px"}},
        {{"QPushButton:hover", "QToolButton:hover"}, {"background-color: #f6f6f6"}, {"background-color: #454545"}},
        {{"QPushButton:pressed", "QToolButton:pressed"}, {"background-color: #e0e0e0"}, {"background-color: #2a2a2a"}},
        {{"QRadioButton::indicator"},
         {},
         {"width: 10px", "height: 10px", "border-radius: 5px", "border: 1px solid #a0a0a0",
          "background-color: #202020"}},
        {{"QRadioButton::indicator:checked"}, {}, {"background-color: #f0f0f0", "border: 1px solid #f0f0f0"}},
        {{"QMenu"}, {"background-color: #ffffff", "color: #000000"}, {"background-color: #353535", "color: #ffffff"}},
        {{"QMenu::item:selected"}, {"background-color: #0078d7", "color: #ffffff"}, {"background-color: #2a82da"}},
        {{"QToolBar", "QStatusBar"}, {"background-color: #e5e5e5"}, {"background-color: #303030"}},
        {{"QTabWidget::pane"}, {"border: 1px solid #c0c0c0"}, {"border: 1px solid #202020"}},
        {{"QTabBar::tab"},
         {"background-color: #efefef", "color: #000000", "padding: 4px 8px"},
         {"background-color: #353535", "color: #ffffff", "padding: 4px 8px"}},
        {{"QTabBar::tab:selected"}, {"background-color: #ffffff"}, {"background-color: #454545"}},
        {{"QScrollBar:vertical"},
         {"background-color: #f0f0f0", "border: 1px solid #c0c0c0", "margin: 10px 0 10px 0"},
         {"background-color: #2a2a2a", "border: 1px solid #555555", "margin: 10px 0 10px 0"}},
        {{"QScrollBar:horizontal"},
         {"background-color: #f0f0f0", "border: 1px solid #c0c0c0", "margin: 0 10px 0 10px"},
         {"background-color: #2a2a2a", "border: 1px solid #555555", "margin: 0 10px 0 10px"}},
        {{"QScrollBar::sub-line:vertical"},
         {"background: #d9d9d9", "height: 10px", "subcontrol-position: top", "subcontrol-origin: margin",
          "border: 1px solid #c0c0c0"},
         {"background: #2a2a2a", "height: 10px", "subcontrol-position: top", "subcontrol-origin: margin",
          "border: 1px solid #c0c0c0"}},
        {{"QScrollBar::add-line:vertical"},
         {"background: #d9d9d9", "height: 10px", "subcontrol-position: bottom", "subcontrol-origin: margin",
          "border: 1px solid #c0c0c0"},
         {"background: #2a2a2a", "height: 10px", "subcontrol-position: bottom", "subcontrol-origin: margin",
          "border: 1px solid #c0c0c0"}},
        {{"QScrollBar::sub-line:horizontal"},
         {"background: #d9d9d9", "width: 10px", "subcontrol-position: left", "subcontrol-origin: margin",
          "border: 1px solid #c0c0c0"},
         {"background: #2a2a2a", "width: 10px", "subcontrol-position: left", "subcontrol-origin: margin",
          "border: 1px solid #c0c0c0"}},
        {{"QScrollBar::add-line:horizontal"},
         {"background: #d9d9d9", "width: 10px", "subcontrol-position: right", "subcontrol-origin: margin",
          "border: 1px solid #c0c0c0"},
         {"background: #2a2a2a", "width: 10px", "subcontrol-position: right", "subcontrol-origin: margin",
          "border: 1px solid #c0c0c0"}},
        {{"QScrollBar::handle:horizontal"},
         {"border: 1px solid grey", "min-width: 5px", "background: #f0f0f0"},
         {"border: 1px solid white", "min-width: 5px", "background: #2a2a2a"}},
        {{"QScrollBar::handle:vertical"},
         {"border: 1px solid grey", "min-height: 5px", "background: #f0f0f0"},
         {"border: 1px solid white", "min-height: 5px", "background: #2a2a2a"}},
        // The line break between the pairs makes the middle one a descendant selector.
        {{"QScrollBar::add-page:vertical", "QScrollBar::sub-page:horizontal QScrollBar::add-page:vertical",
          "QScrollBar::sub-page:horizontal"},
         {"background: #f0f0f0"},
         {"background: #2a2a2a"}},
        {{"QToolTip"},
         {"color: #000000", "background-color: #ffffdd", "border: 1px solid #c0c0c0"},
         {"color: #ffffff", "background-color: #2a82da", "border: 1px solid #ffffff"}},
    };
    return rows;
}

// Yields 22 rules for light (the 24 rows less the two radio rows) and 24 for dark.
QList<Rule> expected_rules(bool dark)
{
    QList<Rule> rules;
    for (const TableRow &row : table()) {
        const QStringList &declarations = dark ? row.dark : row.light;
        if (!declarations.isEmpty())
            rules << Rule{row.selectors, declarations};
    }
    return rules;
}

int index_of(const QList<Rule> &rules, const QString &first_selector)
{
    // Only the first selector is compared; value(0) gives an empty string for a rule with no
    // selectors instead of reading out of range.
    for (int i = 0; i < rules.size(); ++i)
        if (rules[i].selectors.value(0) == first_selector)
            return i;
    return -1;
}

const Rule &rule_for(const QList<Rule> &rules, const QString &first_selector)
{
    // A missing selector returns this static empty rule, so callers can take value(0) of its
    // declarations and get an empty string.
    static const Rule none;
    const int i = index_of(rules, first_selector);
    return i < 0 ? none : rules[i];
}

// Filled by capture_message and cleared at the start of each capture.
QStringList captured_messages;

void capture_message(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured_messages << message;
}

// The application sheet is parsed lazily, when a widget is first polished; rendering a whole form makes sure.
QStringList messages_while_rendering_with(const QString &sheet)
{
    captured_messages.clear();
    // The previous handler is kept and put back afterwards, so later tests log normally.
    const QtMessageHandler previous = qInstallMessageHandler(capture_message);
    qApp->setStyleSheet(sheet);
    {
        QMainWindow window;
        Ui_MainWindow ui;
        ui.setupUi(&window);
        // A scroll area and a list widget are added so their rules are polished as well.
        QScrollArea area(window.centralWidget());
        QListWidget list(&area);
        // Grabbing renders the widgets, which polishes them and makes Qt parse the sheet.
        window.grab();
        list.grab();
    }
    qApp->setStyleSheet(QString());
    qInstallMessageHandler(previous);
    return captured_messages;
}

QColor color_at_indicator_centre(QRadioButton *button)
{
    QStyleOptionButton option;
    // The option is filled from the button, so subElementRect sees its current style, state and
    // text.
    option.initFrom(button);
    option.text = button->text();
    const QRect indicator = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
    // Samples the centre of the indicator rectangle, where the fill shows rather than the border.
    return button->grab().toImage().pixelColor(indicator.center());
}

} // namespace

class TestStyleSheets : public QObject
{
    Q_OBJECT

private slots:
    void sheet_parses_without_warning_data();
    void sheet_parses_without_warning();
    void sheet_rules_match_the_intended_table_data();
    void sheet_rules_match_the_intended_table();
    void sheet_text_is_one_declaration_per_indented_line_data();
    void sheet_text_is_one_declaration_per_indented_line();
    void like_rules_differ_where_intended();
    void page_rule_names_two_page_areas_between_handles_and_tool_tip_data();
    void page_rule_names_two_page_areas_between_handles_and_tool_tip();
    void sheet_paints_its_colours_data();
    void sheet_paints_its_colours();
};

void TestStyleSheets::sheet_parses_without_warning_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("reported");
    QTest::newRow("light") << LIGHT_STYLESHEET << false;
    QTest::newRow("dark") << DARK_STYLESHEET << false;
    // Shows that a broken sheet does get reported, so the two rows above mean something.
    QTest::newRow("broken sheet") << QStringLiteral("QWidget { color: #000000; } } QLabel {") << true;
}

void TestStyleSheets::sheet_parses_without_warning()
{
    QFETCH(QString, sheet);
    QFETCH(bool, reported);
    const QStringList messages = messages_while_rendering_with(sheet);
    // Qt's warning for an application sheet it cannot parse; the match is on its exact wording.
    const bool parse_warning = messages.contains(QStringLiteral("Could not parse application stylesheet"));
    QVERIFY2(parse_warning == reported, qPrintable(messages.join('\n')));
}

void TestStyleSheets::sheet_rules_match_the_intended_table_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("count");
    // The counts are also checked against the table, so a row added on one side only fails the
    // test.
    QTest::newRow("light") << LIGHT_STYLESHEET << false << 22;
    QTest::newRow("dark") << DARK_STYLESHEET << true << 24;
}

void TestStyleSheets::sheet_rules_match_the_intended_table()
{
    QFETCH(QString, sheet);
    QFETCH(bool, dark);
    QFETCH(int, count);
    const QList<Rule> rules = read_rules(sheet);
    const QList<Rule> expected = expected_rules(dark);
    QCOMPARE(expected.size(), count);
    QCOMPARE(rules.size(), count);
    // Rules are compared by position, so the order in the sheet matters as well as the content.
    for (int i = 0; i < count; ++i) {
        QCOMPARE(rules[i].selectors, expected[i].selectors);
        QCOMPARE(rules[i].declarations, expected[i].declarations);
    }
}

void TestStyleSheets::sheet_text_is_one_declaration_per_indented_line_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("scrollbar_group");
    QTest::newRow("light") << LIGHT_STYLESHEET << "Scrollbars (simple light)";
    QTest::newRow("dark") << DARK_STYLESHEET << "Scrollbars (simple dark)";
}

void TestStyleSheets::sheet_text_is_one_declaration_per_indented_line()
{
    QFETCH(QString, sheet);
    QFETCH(QString, scrollbar_group);
    // The sheet begins with a line break before its first rule.
    QVERIFY(sheet.startsWith(QStringLiteral("\nQWidget {\n")));
    const QRegularExpression comment(QStringLiteral(R"(^/\* [^*]+ \*/$)"));
    // A selector line ends in one of three ways. A comma continues the list. " {" opens the rule.
    // Nothing at all joins the line to the next as a descendant.
    const QRegularExpression selectors(QStringLiteral(R"(^[A-Za-z][\w:\-, ]*[\w\-](,| \{)?$)"));
    // Declarations are indented four blanks: a lower-case property, a colon and a blank, and a
    // value ending in ';' on the same line.
    const QRegularExpression declaration(QStringLiteral(R"(^    [a-z][a-z\-]*: [^;{}]+;$)"));
    // Tracks whether the scan lies between a rule's " {" line and its "}" line; blank and comment
    // lines are allowed only outside a rule.
    bool in_rule = false;
    const QStringList lines = sheet.split('\n');
    for (const QString &line : lines) {
        if (line.isEmpty() || comment.match(line).hasMatch()) {
            QVERIFY2(!in_rule, qPrintable(line));
        } else if (line == QStringLiteral("}")) {
            QVERIFY(in_rule);
            in_rule = false;
        } else if (in_rule) {
            QVERIFY2(declaration.match(line).hasMatch(), qPrintable(line));
        } else {
            QVERIFY2(selectors.match(line).hasMatch(), qPrintable(line));
            in_rule = line.endsWith(QStringLiteral(" {"));
        }
    }
    QVERIFY(!in_rule);
    // The scroll bar group heading appears twice in each sheet.
    QCOMPARE(comments(sheet), QStringList({"Text inputs", "List widget", "Buttons", "Menus", "Toolbars and status bar",
                                           "Tabs", scrollbar_group, scrollbar_group, "Tooltips"}));
}

void TestStyleSheets::like_rules_differ_where_intended()
{
    const QList<Rule> light = read_rules(LIGHT_STYLESHEET);
    const QList<Rule> dark = read_rules(DARK_STYLESHEET);

    // The radio indicator is the dark sheet's own, right after the button rules.
    QCOMPARE(index_of(light, "QRadioButton::indicator"), -1);
    QCOMPARE(index_of(light, "QRadioButton::indicator:checked"), -1);
    QCOMPARE(index_of(dark, "QRadioButton::indicator"), index_of(dark, "QPushButton:pressed") + 1);
    QCOMPARE(index_of(dark, "QRadioButton::indicator:checked"), index_of(dark, "QPushButton:pressed") + 2);
    // QMenu follows the radio rules directly, so they sit between the button and menu rules.
    QCOMPARE(index_of(dark, "QMenu"), index_of(dark, "QRadioButton::indicator:checked") + 1);

    // The dark selected menu item keeps the menu's own text colour.
    QCOMPARE(rule_for(dark, "QMenu::item:selected").declarations, QStringList{"background-color: #2a82da"});
    // Light, unlike dark, sets white text on the selected item.
    QVERIFY(rule_for(light, "QMenu::item:selected").declarations.contains("color: #ffffff"));

    // Dark line buttons keep the light border; the dark bar itself has its own.
    for (const char *line : {"QScrollBar::sub-line:vertical", "QScrollBar::add-line:vertical",
                             "QScrollBar::sub-line:horizontal", "QScrollBar::add-line:horizontal"})
        QVERIFY2(rule_for(dark, line).declarations.contains("border: 1px solid #c0c0c0"), line);
    // The bar's own border differs from the #c0c0c0 of its line buttons.
    QVERIFY(rule_for(dark, "QScrollBar:vertical").declarations.contains("border: 1px solid #555555"));

    for (const char *handle : {"QScrollBar::handle:horizontal", "QScrollBar::handle:vertical"}) {
        // The border is the handle rule's first declaration in both sheets, using the named
        // colours grey and white.
        QCOMPARE(rule_for(light, handle).declarations.value(0), QStringLiteral("border: 1px solid grey"));
        QCOMPARE(rule_for(dark, handle).declarations.value(0), QStringLiteral("border: 1px solid white"));
    }

    // The list background differs from the plain white of the text inputs.
    QCOMPARE(rule_for(light, "QListWidget").declarations.value(0), QStringLiteral("background-color: #f5f2e9"));
    QCOMPARE(rule_for(light, "QLineEdit").declarations.value(0), QStringLiteral("background-color: #ffffff"));
}

void TestStyleSheets::page_rule_names_two_page_areas_between_handles_and_tool_tip_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("bar_background");
    QTest::newRow("light") << LIGHT_STYLESHEET << "#f0f0f0";
    QTest::newRow("dark") << DARK_STYLESHEET << "#2a2a2a";
}

void TestStyleSheets::page_rule_names_two_page_areas_between_handles_and_tool_tip()
{
    QFETCH(QString, sheet);
    QFETCH(QString, bar_background);
    const QList<Rule> rules = read_rules(sheet);
    const int page = index_of(rules, "QScrollBar::add-page:vertical");
    // A page index above zero also guarantees that rules[page - 1] exists.
    QVERIFY(page > 0);
    QCOMPARE(rules[page - 1].selectors, QStringList{"QScrollBar::handle:vertical"});
    // value(page + 1) gives an empty rule instead of reading past the end if the page rule were
    // last.
    QCOMPARE(rules.value(page + 1).selectors, QStringList{"QToolTip"});
    QCOMPARE(rules.last().selectors, QStringList{"QToolTip"});
    QCOMPARE(rules[page].declarations, QStringList{"background: " + bar_background});
    QCOMPARE(rule_for(rules, "QScrollBar:vertical").declarations.value(0), "background-color: " + bar_background);
    // The other two page areas are never named, so only vertical add-page and horizontal sub-page
    // get the bar colour.
    QVERIFY(!sheet.contains(QStringLiteral("sub-page:vertical")));
    QVERIFY(!sheet.contains(QStringLiteral("add-page:horizontal")));
    // The literal shows the two selector lines, the first with no trailing comma. read_rules turns
    // this into three selectors, with a descendant pair in the middle.
    QVERIFY(sheet.contains(QStringLiteral("QScrollBar::add-page:vertical, QScrollBar::sub-page:horizontal\n"
                                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:horizontal {\n")));
}

void TestStyleSheets::sheet_paints_its_colours_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QColor>("expected");
    // The QWidget rule's background, seen through a label.
    QTest::newRow("light window") << LIGHT_STYLESHEET << "label" << QColor(0xd5, 0xd2, 0xc9);
    QTest::newRow("dark window") << DARK_STYLESHEET << "label" << QColor(0x35, 0x35, 0x35);
    QTest::newRow("light list") << LIGHT_STYLESHEET << "list" << QColor(0xf5, 0xf2, 0xe9);
    QTest::newRow("dark unchecked indicator") << DARK_STYLESHEET << "unchecked" << QColor(0x20, 0x20, 0x20);
    QTest::newRow("dark checked indicator") << DARK_STYLESHEET << "checked" << QColor(0xf0, 0xf0, 0xf0);
}

void TestStyleSheets::sheet_paints_its_colours()
{
    QFETCH(QString, sheet);
    QFETCH(QString, what);
    QFETCH(QColor, expected);
    qApp->setStyleSheet(sheet);
    QColor painted;
    if (what == "label") {
        QLabel label(QStringLiteral("x"));
        label.resize(40, 20);
        // (38, 18) lies near the bottom-right corner of a 40 × 20 label, away from the 'x', so it
        // shows the background.
        painted = label.grab().toImage().pixelColor(38, 18);
    } else if (what == "list") {
        QListWidget list;
        list.resize(60, 60);
        // The centre of a 60 × 60 list lies inside its viewport, clear of the one-pixel border.
        painted = list.grab().toImage().pixelColor(30, 30);
    } else {
        QRadioButton button(QStringLiteral("Male"));
        button.setChecked(what == "checked");
        // Sizing the button to its hint lays out the indicator where subElementRect expects it.
        button.resize(button.sizeHint());
        painted = color_at_indicator_centre(&button);
    }
    // The sheet is cleared before comparing, because a failing QCOMPARE returns at once and would
    // otherwise leave it set for later tests.
    qApp->setStyleSheet(QString());
    QCOMPARE(painted, expected);
}

HOURWELL_TEST_MAIN(TestStyleSheets)
#include "tst_stylesheets.moc"
