// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The main window's form built on a bare QMainWindow: its object tree, the properties the user meets,
// the focus chain and every text it sets.

#include "tests/testsupport.h"
#include "ui/ui_mainwindow.h"

#include <QtWidgets>

using namespace hourwell;

namespace {

// A bare window with the form built on it, as MainWindow's constructor does first; a window filter given
// sees the window's events from the start, the creation of its children among them.
struct Form
{
    // The name is set before setupUi, which renames the window to "MainWindow" only when it has no
    // name. The filter is installed first so it sees the ChildAdded event for the central widget.
    explicit Form(const QString &window_name = QString(), QObject *window_filter = nullptr)
    {
        window.setObjectName(window_name);
        if (window_filter)
            window.installEventFilter(window_filter);
        ui.setupUi(&window);
    }

    // The members in the order setupUi creates them.
    QList<QObject *> members() const
    {
        // Tests index this list, and the data rows of every_member_has_its_name_type_and_parent
        // rely on its positions and its count of 34. A new member has to be added at the matching
        // place in both.
        return {ui.actionAbout,
                ui.centralwidget,
                ui.formLayout,
                ui.GroupBoxAges,
                ui.horizontalLayout_2,
                ui.verticalLayout_5,
                ui.lblAgeYears,
                ui.lblAgeSeconds,
                ui.verticalLayout_4,
                ui.lblAgeYearsValue,
                ui.lblAgeSecondsValue,
                ui.GroupBoxDates,
                ui.horizontalLayout,
                ui.verticalLayout_2,
                ui.dateEditBirthdate,
                ui.GroupBoxSex,
                ui.verticalLayout_3,
                ui.radioButtonFemale,
                ui.radioButtonMale,
                ui.GroupBoxProbabilities,
                ui.horizontalLayout_4,
                ui.verticalLayoutProbabilitiesLabels,
                ui.lblDeathProbability,
                ui.lblYearsLeft,
                ui.lblSecondsLeft,
                ui.lblDDay,
                ui.verticalLayoutProbabilitiesValues,
                ui.lblDeathProbabilityValue,
                ui.lblYearsLeftValue,
                ui.lblSecondsLeftValue,
                ui.lblDDayValue,
                ui.helpButton,
                ui.menubar,
                ui.statusbar};
    }

    // The window is matched by its own name first. Null entries in members() are skipped, and an
    // unknown name gives null.
    QObject *member(const QString &name) const
    {
        if (name == window.objectName())
            return const_cast<QMainWindow *>(&window);
        for (QObject *object : members())
            if (object && object->objectName() == name)
                return object;
        return nullptr;
    }

    // This is null for layouts and the action, as well as for unknown names.
    QWidget *widget(const QString &name) const { return qobject_cast<QWidget *>(member(name)); }

    // Only QWidget members are kept. Layouts and the action drop out, and the window itself is not
    // included.
    QList<QWidget *> member_widgets() const
    {
        QList<QWidget *> widgets;
        for (QObject *object : members())
            if (auto *w = qobject_cast<QWidget *>(object))
                widgets << w;
        return widgets;
    }

    void show()
    {
        window.show();
        // The test waits for exposure so that geometry and mouse clicks act on real, laid-out
        // widgets.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    QMainWindow window;
    Ui_MainWindow ui;
};

// Turns height-for-width on in the first widget that becomes a child of the window (the central widget,
// a plain QWidget, whose own constructor sets no policy after that), so that the form finds a widget that
// already has the flag.
class FirstChildWidgetWantsHeightForWidth : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the first widget child is changed. Once widget is set, every later ChildAdded is
        // ignored.
        if (!widget && event->type() == QEvent::ChildAdded) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType()) {
                widget = static_cast<QWidget *>(child);
                QSizePolicy policy = widget->sizePolicy();
                policy.setHeightForWidth(true);
                widget->setSizePolicy(policy);
            }
        }
        // The base class is returned, so no event is swallowed and the form builds as usual.
        return QObject::eventFilter(watched, event);
    }

    QWidget *widget = nullptr;
};

// translated is false where the form sets the text without going through translation.
struct FormText
{
    const char *widget;
    const char *property;
    const char *text;
    bool translated;
};

// Every text the form sets, in the order it sets them.
const QList<FormText> &form_texts()
{
    // Entries appear in the order the form sets them, because the translation test compares this
    // order with the order of requests. The untranslated tool tip is listed first, being set
    // before any translated text.
    static const QList<FormText> texts = {
        {"lblDDayValue", "toolTip",
         "This is your expected date of death. It is the\ndate by which half the people your age\nnow will have died.",
         false},
        {"MainWindow", "windowTitle", "Hourwell", true},
        {"actionAbout", "text", "About", true},
        {"GroupBoxAges", "title", "Your Age", true},
        {"lblAgeYears", "text", "Years:", true},
        {"lblAgeSeconds", "text", "Seconds:", true},
        {"lblAgeYearsValue", "toolTip", "This is your current age in years.", true},
        {"lblAgeYearsValue", "text", "2.0", true},
        {"lblAgeSecondsValue", "toolTip", "This is your current age in seconds.", true},
        {"lblAgeSecondsValue", "text", "63,000,000", true},
        {"GroupBoxDates", "title", "Set Your Birthdate and Sex", true},
        {"dateEditBirthdate", "toolTip",
         "Select your birth date by clicking the numbers\nand  buttons, or by tabbing and using the up &\ndown arrow "
         "keys.",
         true},
        {"GroupBoxSex", "toolTip", "Choose your sex", true},
        {"GroupBoxSex", "title", "Sex", true},
        {"radioButtonFemale", "statusTip", "Pick your sex as female", true},
        {"radioButtonFemale", "text", "Female", true},
        {"radioButtonMale", "statusTip", "Pick your sex as male", true},
        {"radioButtonMale", "text", "Male", true},
        {"GroupBoxProbabilities", "title", "Your Life Expectancy", true},
        {"lblDeathProbability", "text", "Death Probability:", true},
        {"lblYearsLeft", "text", "Years Left:", true},
        {"lblSecondsLeft", "text", "Seconds Left:", true},
        {"lblDDay", "text", "D-Day:", true},
        {"lblDeathProbabilityValue", "toolTip", "This shows the likelihood you will die\nwithin a year's time.", true},
        {"lblDeathProbabilityValue", "text", "0.00% within one year", true},
        {"lblYearsLeftValue", "toolTip", "This is your life expectancy in years.", true},
        {"lblYearsLeftValue", "text", "78.0", true},
        {"lblSecondsLeftValue", "toolTip", "This is your life expectancy in seconds.", true},
        {"lblSecondsLeftValue", "text", "2,000,000,000", true},
        {"lblDDayValue", "text", "2093-02-23  02:69:22 PM", true},
        {"helpButton", "text", "Help", true},
    };
    return texts;
}

// Marks every text it is asked for and remembers the requests, so a test sees what went through translation.
class RecordingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *disambiguation, int) const override
    {
        // Other contexts get an empty string, which means no translation, so only the form's own
        // texts are recorded and marked.
        if (qstrcmp(context, "MainWindow") != 0)
            return QString();
        requests << QString::fromUtf8(source);
        if (disambiguation)
            disambiguated = true;
        // Brackets make a translated result distinguishable on the widget, e.g. "Help" becomes
        // "[Help]".
        return QStringLiteral("[") + QString::fromUtf8(source) + QStringLiteral("]");
    }
    // A QTranslator with no loaded file reports empty; this one always reports that it holds
    // translations.
    bool isEmpty() const override { return false; }

    // These are mutable because translate() is const but must record each request.
    mutable QStringList requests;
    mutable bool disambiguated = false;
};

} // namespace

class TestForm : public QObject
{
    Q_OBJECT

private slots:
    void unnamed_window_is_named_MainWindow_and_named_window_keeps_its_name_data();
    void unnamed_window_is_named_MainWindow_and_named_window_keeps_its_name();
    void window_is_353_by_426_with_form_bars_and_no_icon_of_its_own();
    void every_member_has_its_name_type_and_parent_data();
    void every_member_has_its_name_type_and_parent();
    void children_of_each_parent_follow_creation_order();
    void form_rows_hold_one_field_each_and_no_labels();
    void box_layouts_hold_their_items_in_order_data();
    void box_layouts_hold_their_items_in_order();
    void rows_show_dates_ages_expectancy_help_top_to_bottom();
    void layouts_have_their_spacing_margins_and_constraints();
    void size_policies_change_only_the_two_policy_values_data();
    void size_policies_change_only_the_two_policy_values();
    void value_labels_are_bold_and_inherit_family_and_size_data();
    void value_labels_are_bold_and_inherit_family_and_size();
    void palettes_are_solid_in_all_three_groups_data();
    void palettes_are_solid_in_all_three_groups();
    void captions_align_right_and_titles_top_left();
    void cursors_and_help_button_defaults();
    void date_editor_keeps_defaults_of_a_new_editor_shown_year_month_day();
    void edit_ending_on_invalid_date_goes_to_nearest_date_data();
    void edit_ending_on_invalid_date_goes_to_nearest_date();
    void sex_buttons_start_male_and_exclude_each_other_data();
    void sex_buttons_start_male_and_exclude_each_other();
    void about_action_is_in_no_menu_and_no_widget();
    void focus_chain_runs_female_male_date_editor();
    void every_text_is_set_exactly_data();
    void every_text_is_set_exactly();
    void no_widget_has_tips_beyond_the_listed_ones();
    void texts_pass_through_translation_in_order_except_dday_tool_tip();
};

void TestForm::unnamed_window_is_named_MainWindow_and_named_window_keeps_its_name_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    // An empty name gets "MainWindow"; a given name is kept.
    QTest::newRow("unnamed") << QString() << "MainWindow";
    QTest::newRow("already named") << "HourwellWindow"
                                   << "HourwellWindow";
}

void TestForm::unnamed_window_is_named_MainWindow_and_named_window_keeps_its_name()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    Form form(given);
    QCOMPARE(form.window.objectName(), expected);
}

void TestForm::window_is_353_by_426_with_form_bars_and_no_icon_of_its_own()
{
    Form form;
    // The size is the form's own. The window is still hidden here, so nothing has resized it.
    QCOMPARE(form.window.size(), QSize(353, 426));
    QCOMPARE(form.window.minimumSize(), QSize(0, 0));
    QCOMPARE(form.window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCOMPARE(form.window.baseSize(), QSize(0, 0));
    QVERIFY(form.window.isEnabled());
    QVERIFY(!form.window.hasMouseTracking());
    QVERIFY(!form.window.isAnimated());
    QVERIFY(!form.window.testAttribute(Qt::WA_SetWindowIcon));
    QVERIFY(form.window.isHidden());

    QCOMPARE(form.window.centralWidget(), form.ui.centralwidget);
    QCOMPARE(form.window.menuBar(), form.ui.menubar);
    QCOMPARE(form.window.statusBar(), form.ui.statusbar);
    // The menu bar spans the full 353-pixel width at a height of 30.
    QCOMPARE(form.ui.menubar->geometry(), QRect(0, 0, 353, 30));
    QVERIFY(form.ui.menubar->actions().isEmpty());
    QVERIFY(form.ui.statusbar->isEnabled());
}

void TestForm::every_member_has_its_name_type_and_parent_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("parent");
    // Each row's position is its index in members(), and its tag is the member's object name,
    // which the test compares against.
    const std::tuple<const char *, const char *, const char *> rows[] = {
        {"actionAbout", "QAction", "MainWindow"},
        {"centralwidget", "QWidget", "MainWindow"},
        {"formLayout", "QFormLayout", "centralwidget"},
        {"GroupBoxAges", "QGroupBox", "centralwidget"},
        {"horizontalLayout_2", "QHBoxLayout", "GroupBoxAges"},
        {"verticalLayout_5", "QVBoxLayout", "horizontalLayout_2"},
        {"lblAgeYears", "QLabel", "GroupBoxAges"},
        {"lblAgeSeconds", "QLabel", "GroupBoxAges"},
        {"verticalLayout_4", "QVBoxLayout", "horizontalLayout_2"},
        {"lblAgeYearsValue", "QLabel", "GroupBoxAges"},
        {"lblAgeSecondsValue", "QLabel", "GroupBoxAges"},
        {"GroupBoxDates", "QGroupBox", "centralwidget"},
        {"horizontalLayout", "QHBoxLayout", "GroupBoxDates"},
        {"verticalLayout_2", "QVBoxLayout", "horizontalLayout"},
        {"dateEditBirthdate", "QDateEdit", "GroupBoxDates"},
        {"GroupBoxSex", "QGroupBox", "GroupBoxDates"},
        {"verticalLayout_3", "QVBoxLayout", "GroupBoxSex"},
        {"radioButtonFemale", "QRadioButton", "GroupBoxSex"},
        {"radioButtonMale", "QRadioButton", "GroupBoxSex"},
        {"GroupBoxProbabilities", "QGroupBox", "centralwidget"},
        {"horizontalLayout_4", "QHBoxLayout", "GroupBoxProbabilities"},
        {"verticalLayoutProbabilitiesLabels", "QVBoxLayout", "horizontalLayout_4"},
        {"lblDeathProbability", "QLabel", "GroupBoxProbabilities"},
        {"lblYearsLeft", "QLabel", "GroupBoxProbabilities"},
        {"lblSecondsLeft", "QLabel", "GroupBoxProbabilities"},
        {"lblDDay", "QLabel", "GroupBoxProbabilities"},
        {"verticalLayoutProbabilitiesValues", "QVBoxLayout", "horizontalLayout_4"},
        {"lblDeathProbabilityValue", "QLabel", "GroupBoxProbabilities"},
        {"lblYearsLeftValue", "QLabel", "GroupBoxProbabilities"},
        {"lblSecondsLeftValue", "QLabel", "GroupBoxProbabilities"},
        {"lblDDayValue", "QLabel", "GroupBoxProbabilities"},
        {"helpButton", "QPushButton", "centralwidget"},
        {"menubar", "QMenuBar", "MainWindow"},
        {"statusbar", "QStatusBar", "MainWindow"},
    };
    int index = 0;
    for (const auto &[name, type, parent] : rows)
        QTest::newRow(name) << index++ << type << parent;
}

void TestForm::every_member_has_its_name_type_and_parent()
{
    QFETCH(int, index);
    QFETCH(QString, type);
    QFETCH(QString, parent);
    Form form;
    const QList<QObject *> members = form.members();
    // The count guards the index rows: a member added to or removed from members() shifts every
    // later index.
    QCOMPARE(members.size(), 34);
    QObject *object = members.at(index);
    QVERIFY(object);
    QCOMPARE(object->objectName(), QString::fromUtf8(QTest::currentDataTag()));
    QCOMPARE(QString::fromUtf8(object->metaObject()->className()), type);
    QVERIFY(object->parent());
    QCOMPARE(object->parent()->objectName(), parent);
    // Exactly one object in the whole tree carries the name, so lookups by name cannot hit a
    // duplicate.
    QCOMPARE(form.window.findChildren<QObject *>(object->objectName()).size(), 1);
}

void TestForm::children_of_each_parent_follow_creation_order()
{
    Form form;
    QStringList central;
    // The layout comes first among the central widget's children because it is created first. The
    // group boxes follow in creation order, which differs from their row order.
    for (QObject *child : form.ui.centralwidget->children())
        central << child->objectName();
    QCOMPARE(central,
             QStringList({"formLayout", "GroupBoxAges", "GroupBoxDates", "GroupBoxProbabilities", "helpButton"}));

    const QList<QObject *> members = form.members();
    // For each pair of members with the same parent, the one earlier in members() must come
    // earlier in the parent's children(). This covers layouts parented to layouts too.
    for (int i = 0; i < members.size(); ++i) {
        for (int j = i + 1; j < members.size(); ++j) {
            QObject *parent = members[i]->parent();
            if (members[j]->parent() != parent)
                continue;
            const int first = parent->children().indexOf(members[i]);
            const int second = parent->children().indexOf(members[j]);
            QVERIFY2(first < second, qPrintable(members[i]->objectName() + " after " + members[j]->objectName()));
        }
    }
}

void TestForm::form_rows_hold_one_field_each_and_no_labels()
{
    Form form;
    QFormLayout *layout = form.ui.formLayout;
    QCOMPARE(form.ui.centralwidget->layout(), layout);
    // The rows put Dates above Ages even though the Ages box is created first. Each row has only a
    // field, with no label or spanning item.
    QCOMPARE(layout->rowCount(), 4);
    const QWidget *fields[] = {form.ui.GroupBoxDates, form.ui.GroupBoxAges, form.ui.GroupBoxProbabilities,
                               form.ui.helpButton};
    for (int row = 0; row < 4; ++row) {
        QVERIFY(!layout->itemAt(row, QFormLayout::LabelRole));
        QVERIFY(!layout->itemAt(row, QFormLayout::SpanningRole));
        QVERIFY(layout->itemAt(row, QFormLayout::FieldRole));
        QCOMPARE(layout->itemAt(row, QFormLayout::FieldRole)->widget(), fields[row]);
    }
}

void TestForm::box_layouts_hold_their_items_in_order_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("ages columns") << "horizontalLayout_2" << QStringList{"verticalLayout_5", "verticalLayout_4"};
    QTest::newRow("age captions") << "verticalLayout_5" << QStringList{"lblAgeYears", "lblAgeSeconds"};
    QTest::newRow("age values") << "verticalLayout_4" << QStringList{"lblAgeYearsValue", "lblAgeSecondsValue"};
    QTest::newRow("dates columns") << "horizontalLayout" << QStringList{"verticalLayout_2", "GroupBoxSex"};
    QTest::newRow("date editor") << "verticalLayout_2" << QStringList{"dateEditBirthdate"};
    QTest::newRow("sex buttons") << "verticalLayout_3" << QStringList{"radioButtonFemale", "radioButtonMale"};
    QTest::newRow("expectancy columns") << "horizontalLayout_4"
                                        << QStringList{"verticalLayoutProbabilitiesLabels",
                                                       "verticalLayoutProbabilitiesValues"};
    QTest::newRow("expectancy captions") << "verticalLayoutProbabilitiesLabels"
                                         << QStringList{"lblDeathProbability", "lblYearsLeft", "lblSecondsLeft",
                                                        "lblDDay"};
    QTest::newRow("expectancy values") << "verticalLayoutProbabilitiesValues"
                                       << QStringList{"lblDeathProbabilityValue", "lblYearsLeftValue",
                                                      "lblSecondsLeftValue", "lblDDayValue"};
}

void TestForm::box_layouts_hold_their_items_in_order()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, items);
    Form form;
    auto *box = qobject_cast<QBoxLayout *>(form.member(layout));
    QVERIFY(box);
    QStringList held;
    for (int i = 0; i < box->count(); ++i) {
        QLayoutItem *item = box->itemAt(i);
        // Every item held is expected to be a widget or a layout. No spacer rows are listed.
        held << (item->widget() ? item->widget()->objectName() : item->layout()->objectName());
    }
    QCOMPARE(held, items);
}

void TestForm::rows_show_dates_ages_expectancy_help_top_to_bottom()
{
    Form form;
    form.show();
    const QWidget *rows[] = {form.ui.GroupBoxDates, form.ui.GroupBoxAges, form.ui.GroupBoxProbabilities,
                             form.ui.helpButton};
    // Consecutive rows are compared, giving three checks for four rows.
    for (int i = 0; i + 1 < 4; ++i) {
        QVERIFY(rows[i]->isVisible());
        QVERIFY2(rows[i]->geometry().bottom() < rows[i + 1]->geometry().top(),
                 qPrintable(rows[i]->objectName() + " not above " + rows[i + 1]->objectName()));
    }
    // QRect::bottom() is top + height − 1, hence the −1. For example, a bottom of 99 and a top of
    // 120 give a gap of 20, matching the form layout's vertical spacing.
    QCOMPARE(form.ui.GroupBoxAges->geometry().top() - form.ui.GroupBoxDates->geometry().bottom() - 1, 20);
}

void TestForm::layouts_have_their_spacing_margins_and_constraints()
{
    Form form;
    const Ui_MainWindow &ui = form.ui;
    QCOMPARE(ui.formLayout->verticalSpacing(), 20);
    QCOMPARE(ui.formLayout->formAlignment(), Qt::AlignCenter);
    QCOMPARE(ui.formLayout->sizeConstraint(), QLayout::SetDefaultConstraint);
    QCOMPARE(ui.horizontalLayout_2->spacing(), 10);
    // The three box layouts directly inside the group boxes have the maximum-size constraint.
    // Their columns keep the default.
    for (QLayout *top : {static_cast<QLayout *>(ui.horizontalLayout_2), static_cast<QLayout *>(ui.horizontalLayout),
                         static_cast<QLayout *>(ui.horizontalLayout_4)})
        QCOMPARE(top->sizeConstraint(), QLayout::SetMaximumSize);
    for (QLayout *column : {ui.verticalLayout_5, ui.verticalLayout_4, ui.verticalLayout_2, ui.verticalLayout_3,
                            ui.verticalLayoutProbabilitiesLabels, ui.verticalLayoutProbabilitiesValues}) {
        QCOMPARE(column->spacing(), 0);
        QCOMPARE(column->sizeConstraint(), QLayout::SetDefaultConstraint);
    }
    // Only the top margin of the dates box is its own; the other sides stay at the style's default.
    const QMargins standard = ui.horizontalLayout_4->contentsMargins();
    QCOMPARE(ui.horizontalLayout->contentsMargins(),
             QMargins(standard.left(), 12, standard.right(), standard.bottom()));
    // This guards the check above: if the style's top margin were already 12, the dates box could
    // set nothing and still pass.
    QVERIFY(standard.top() != 12);
}

void TestForm::size_policies_change_only_the_two_policy_values_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QSizePolicy::Policy>("horizontal");
    QTest::addColumn<QSizePolicy::Policy>("vertical");
    using P = QSizePolicy;
    QTest::newRow("centralwidget") << "centralwidget" << P::MinimumExpanding << P::MinimumExpanding;
    for (const char *name :
         {"GroupBoxAges", "GroupBoxSex", "GroupBoxProbabilities", "lblAgeYears", "lblAgeSeconds", "lblAgeYearsValue",
          "lblAgeSecondsValue", "lblDeathProbability", "lblYearsLeft", "lblSecondsLeft", "lblDDay",
          "lblDeathProbabilityValue", "lblYearsLeftValue", "lblSecondsLeftValue"})
        QTest::newRow(name) << name << P::Preferred << P::Preferred;
    QTest::newRow("GroupBoxDates") << "GroupBoxDates" << P::Preferred << P::Minimum;
    QTest::newRow("dateEditBirthdate") << "dateEditBirthdate" << P::Preferred << P::Fixed;
    QTest::newRow("radioButtonFemale") << "radioButtonFemale" << P::Minimum << P::MinimumExpanding;
    QTest::newRow("radioButtonMale") << "radioButtonMale" << P::Minimum << P::MinimumExpanding;
    QTest::newRow("lblDDayValue") << "lblDDayValue" << P::Maximum << P::Preferred;
    QTest::newRow("helpButton") << "helpButton" << P::Fixed << P::Fixed;
}

void TestForm::size_policies_change_only_the_two_policy_values()
{
    QFETCH(QString, widget);
    QFETCH(QSizePolicy::Policy, horizontal);
    QFETCH(QSizePolicy::Policy, vertical);
    // The filter flags the central widget before setupUi sets its policy. The form keeps a
    // widget's existing height-for-width flag when it sets a policy, so only that widget should
    // end up flagged.
    FirstChildWidgetWantsHeightForWidth flagged;
    Form form(QString(), &flagged);
    // This confirms the first child widget was the central widget; otherwise the flag check would
    // be testing some other widget.
    QCOMPARE(flagged.widget, form.ui.centralwidget);
    QWidget *w = form.widget(widget);
    QVERIFY(w);
    const QSizePolicy policy = w->sizePolicy();
    QCOMPARE(policy.horizontalPolicy(), horizontal);
    QCOMPARE(policy.verticalPolicy(), vertical);
    QCOMPARE(policy.horizontalStretch(), 0);
    QCOMPARE(policy.verticalStretch(), 0);
    // The flag the widget had before the form set its policy: on only where the filter turned it on.
    QCOMPARE(policy.hasHeightForWidth(), w == flagged.widget);
    QVERIFY(!policy.hasWidthForHeight());
}

void TestForm::value_labels_are_bold_and_inherit_family_and_size_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("kerning");
    QTest::newRow("age in years") << "lblAgeYearsValue" << true;
    QTest::newRow("age in seconds") << "lblAgeSecondsValue" << false;
    QTest::newRow("death probability") << "lblDeathProbabilityValue" << true;
    QTest::newRow("years left") << "lblYearsLeftValue" << true;
    QTest::newRow("seconds left") << "lblSecondsLeftValue" << true;
    QTest::newRow("date of death") << "lblDDayValue" << false;
}

void TestForm::value_labels_are_bold_and_inherit_family_and_size()
{
    QFETCH(QString, label);
    QFETCH(bool, kerning);
    Form form;
    // A new family on the window must reach the labels: the form's fonts name only weight and kerning.
    form.window.setFont(QFont(QStringLiteral("Courier"), 17));
    QWidget *w = form.widget(label);
    QVERIFY(w);
    QVERIFY(w->testAttribute(Qt::WA_SetFont));
    QVERIFY(w->font().bold());
    QCOMPARE(w->font().kerning(), kerning);
    QCOMPARE(w->font().family(), form.window.font().family());
    QCOMPARE(w->font().pointSize(), 17);
    // The parent is not bold, so the bold comes from the label's own font, not from inheritance.
    QVERIFY(!w->parentWidget()->font().bold());
}

void TestForm::palettes_are_solid_in_all_three_groups_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QColor>("text");
    QTest::newRow("lblAgeYears") << "lblAgeYears" << QColor(1, 1, 1);
    QTest::newRow("lblAgeSeconds") << "lblAgeSeconds" << QColor(1, 1, 1);
    QTest::newRow("dateEditBirthdate") << "dateEditBirthdate" << QColor(1, 1, 1);
    QTest::newRow("lblAgeYearsValue") << "lblAgeYearsValue" << QColor(0, 0, 255);
    QTest::newRow("lblAgeSecondsValue") << "lblAgeSecondsValue" << QColor(0, 0, 255);
}

void TestForm::palettes_are_solid_in_all_three_groups()
{
    QFETCH(QString, widget);
    QFETCH(QColor, text);
    Form form;
    QWidget *w = form.widget(widget);
    QVERIFY(w);
    QVERIFY(w->testAttribute(Qt::WA_SetPalette));
    // These are the colors the form sets for each widget. Only the text color differs by widget,
    // and in the Disabled group, Base takes the window color.
    const QColor white(255, 255, 255), window(212, 208, 200), disabled_text(106, 104, 100);
    const std::tuple<QPalette::ColorGroup, QPalette::ColorRole, QColor> expected[] = {
        {QPalette::Active, QPalette::WindowText, text},
        {QPalette::Active, QPalette::Base, white},
        {QPalette::Active, QPalette::Window, window},
        {QPalette::Inactive, QPalette::WindowText, text},
        {QPalette::Inactive, QPalette::Base, white},
        {QPalette::Inactive, QPalette::Window, window},
        {QPalette::Disabled, QPalette::WindowText, disabled_text},
        {QPalette::Disabled, QPalette::Base, window},
        {QPalette::Disabled, QPalette::Window, window},
    };
    for (const auto &[group, role, color] : expected) {
        // All nine group and role pairs must be solid, fully opaque brushes of exactly these
        // colors.
        const QBrush brush = w->palette().brush(group, role);
        QCOMPARE(brush.style(), Qt::SolidPattern);
        QCOMPARE(brush.color(), color);
        QCOMPARE(brush.color().alpha(), 255);
    }
}

void TestForm::captions_align_right_and_titles_top_left()
{
    Form form;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    for (QLabel *caption : {form.ui.lblAgeYears, form.ui.lblAgeSeconds, form.ui.lblDeathProbability,
                            form.ui.lblYearsLeft, form.ui.lblSecondsLeft, form.ui.lblDDay})
        QCOMPARE(caption->alignment(), right);
    for (QGroupBox *box : {form.ui.GroupBoxAges, form.ui.GroupBoxDates, form.ui.GroupBoxProbabilities})
        QCOMPARE(Qt::Alignment(box->alignment()), Qt::AlignLeft | Qt::AlignTop);
    // The sex box keeps whatever alignment a new QGroupBox has.
    QCOMPARE(Qt::Alignment(form.ui.GroupBoxSex->alignment()), Qt::Alignment(QGroupBox().alignment()));
    QCOMPARE(form.ui.lblDDayValue->margin(), 0);
}

void TestForm::cursors_and_help_button_defaults()
{
    Form form;
    QCOMPARE(form.ui.dateEditBirthdate->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(form.ui.radioButtonFemale->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(form.ui.radioButtonMale->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(form.ui.helpButton->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!form.ui.helpButton->autoDefault());
    QVERIFY(!form.ui.helpButton->isDefault());
}

void TestForm::date_editor_keeps_defaults_of_a_new_editor_shown_year_month_day()
{
    Form form;
    // A fresh editor serves as the reference for date and range, so the test holds no fixed date
    // of its own.
    const QDateEdit fresh;
    QDateEdit *editor = form.ui.dateEditBirthdate;
    QCOMPARE(editor->date(), fresh.date());
    QCOMPARE(editor->minimumDate(), fresh.minimumDate());
    QCOMPARE(editor->maximumDate(), fresh.maximumDate());
    QCOMPARE(editor->displayFormat(), QStringLiteral("yyyy-MM-dd"));
    // With the yyyy-MM-dd format, the text matches the ISO form of the date.
    QCOMPARE(editor->text(), fresh.date().toString(Qt::ISODate));
    QVERIFY(!editor->calendarPopup());
    QCOMPARE(editor->correctionMode(), QAbstractSpinBox::CorrectToNearestValue);
    // The year is the first section of the format, and it is current before any editing.
    QCOMPARE(editor->currentSection(), QDateTimeEdit::YearSection);
    QVERIFY(editor->hasFrame());
    QVERIFY(!editor->autoFillBackground());
    QVERIFY(editor->isEnabled());
}

void TestForm::edit_ending_on_invalid_date_goes_to_nearest_date_data()
{
    QTest::addColumn<QDate>("minimum");
    QTest::addColumn<QDate>("maximum");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDateTimeEdit::Section>("section");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("expected");
    // Typing "20" over the year leaves a year far before 2005-03-04. Enter then corrects to the
    // nearest allowed date, the minimum.
    QTest::newRow("year left before the range") << QDate(2005, 3, 4) << QDate(2025, 6, 15) << QDate(2024, 7, 8)
                                                << QDateTimeEdit::YearSection << "20" << QDate(2005, 3, 4);
    // Changing 2024-03-31 to month 02 gives 31 February. The nearest valid date is the 29th, since
    // 2024 is a leap year.
    QTest::newRow("no 31st in February") << QDate(1900, 1, 1) << QDate(2100, 1, 1) << QDate(2024, 3, 31)
                                         << QDateTimeEdit::MonthSection << "02" << QDate(2024, 2, 29);
}

void TestForm::edit_ending_on_invalid_date_goes_to_nearest_date()
{
    QFETCH(QDate, minimum);
    QFETCH(QDate, maximum);
    QFETCH(QDate, start);
    QFETCH(QDateTimeEdit::Section, section);
    QFETCH(QString, keys);
    QFETCH(QDate, expected);
    Form form;
    form.show();
    QDateEdit *editor = form.ui.dateEditBirthdate;
    editor->setDateRange(minimum, maximum);
    editor->setDate(start);
    // Focus and a selected section make the typed keys replace that section rather than append to
    // it.
    editor->setFocus();
    editor->setSelectedSection(section);
    QTest::keyClicks(editor, keys);
    QTest::keyClick(editor, Qt::Key_Enter);
    QCOMPARE(editor->date(), expected);
    QCOMPARE(editor->text(), expected.toString(Qt::ISODate));
}

void TestForm::sex_buttons_start_male_and_exclude_each_other_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("male");
    QTest::newRow("as built") << QStringList() << true;
    QTest::newRow("female") << QStringList{"radioButtonFemale"} << false;
    QTest::newRow("female then male") << QStringList{"radioButtonFemale", "radioButtonMale"} << true;
    QTest::newRow("checked male clicked") << QStringList{"radioButtonMale"} << true;
    QTest::newRow("checked female clicked") << QStringList{"radioButtonFemale", "radioButtonFemale"} << false;
}

void TestForm::sex_buttons_start_male_and_exclude_each_other()
{
    QFETCH(QStringList, clicks);
    QFETCH(bool, male);
    Form form;
    form.show();
    // No QButtonGroup joins the buttons. Exclusivity comes from autoExclusive between sibling
    // buttons in the sex box.
    QVERIFY(!form.ui.radioButtonMale->group());
    QVERIFY(form.ui.radioButtonMale->autoExclusive());
    // On the indicator: a radio button takes clicks only on its indicator and text, not on its full width.
    for (const QString &name : clicks) {
        QWidget *button = form.widget(name);
        // At x = 6, the click lands on the indicator at mid-height.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    QCOMPARE(form.ui.radioButtonMale->isChecked(), male);
    QCOMPARE(form.ui.radioButtonFemale->isChecked(), !male);
}

void TestForm::about_action_is_in_no_menu_and_no_widget()
{
    Form form;
    QAction *about = form.ui.actionAbout;
    // An empty associatedObjects() means no menu, widget or tool bar holds the action. The loop
    // below checks the widgets one by one as well.
    QVERIFY(about->associatedObjects().isEmpty());
    QVERIFY(!about->menu());
    QVERIFY(!about->autoRepeat());
    for (QWidget *w : form.window.findChildren<QWidget *>())
        QVERIFY2(!w->actions().contains(about), qPrintable(w->objectName()));
    QVERIFY(!form.window.actions().contains(about));
}

void TestForm::focus_chain_runs_female_male_date_editor()
{
    Form form;
    // The order is Female, then Male, then the date editor, checked in both directions.
    QCOMPARE(form.ui.radioButtonFemale->nextInFocusChain(), form.ui.radioButtonMale);
    QCOMPARE(form.ui.radioButtonMale->nextInFocusChain(), form.ui.dateEditBirthdate);
    QCOMPARE(form.ui.dateEditBirthdate->previousInFocusChain(), form.ui.radioButtonMale);
}

void TestForm::every_text_is_set_exactly_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("text");
    // Tags read "widget property". The extra row requires whatsThis on the date-of-death label to
    // exist and be empty.
    for (const FormText &t : form_texts())
        QTest::addRow("%s %s", t.widget, t.property) << t.widget << t.property << QString::fromUtf8(t.text);
    QTest::newRow("lblDDayValue whatsThis") << "lblDDayValue"
                                            << "whatsThis" << QString();
}

void TestForm::every_text_is_set_exactly()
{
    QFETCH(QString, widget);
    QFETCH(QString, property);
    QFETCH(QString, text);
    Form form;
    QObject *object = form.member(widget);
    QVERIFY(object);
    const QVariant value = object->property(property.toLatin1().constData());
    // An invalid QVariant means the property does not exist, which catches a misspelt property
    // name before comparing the text.
    QVERIFY(value.isValid());
    QCOMPARE(value.toString(), text);
}

void TestForm::no_widget_has_tips_beyond_the_listed_ones()
{
    Form form;
    QSet<QString> listed;
    for (const FormText &t : form_texts())
        listed << QString::fromUtf8(t.widget) + '.' + QString::fromUtf8(t.property);
    QList<QWidget *> widgets = form.member_widgets();
    // The window itself is added because member_widgets() leaves it out.
    widgets << &form.window;
    for (QWidget *w : widgets) {
        for (const char *tip : {"toolTip", "statusTip", "whatsThis"}) {
            if (!listed.contains(w->objectName() + '.' + tip))
                QVERIFY2(w->property(tip).toString().isEmpty(), qPrintable(w->objectName() + ' ' + tip));
        }
    }
    // The action is not a widget, so its status tip is checked separately.
    QVERIFY(form.ui.actionAbout->statusTip().isEmpty());
}

void TestForm::texts_pass_through_translation_in_order_except_dday_tool_tip()
{
    RecordingTranslator translator;
    // The translator is installed only while the form is built, so the requests are exactly those
    // made by setupUi.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    Form form;
    QCoreApplication::removeTranslator(&translator);

    QStringList expected;
    for (const FormText &t : form_texts())
        if (t.translated)
            expected << QString::fromUtf8(t.text);
    // The requests must match the translated entries in form_texts() one for one and in order. The
    // untranslated tool tip must never be requested.
    QCOMPARE(translator.requests, expected);
    QVERIFY(!translator.disambiguated);
    // The bracketed text shows that the translator's result, not the source, was applied to the
    // widget.
    QCOMPARE(form.ui.helpButton->text(), QStringLiteral("[Help]"));
    // The untranslated tool tip reaches the widget unbracketed.
    QVERIFY(form.ui.lblDDayValue->toolTip().startsWith(QStringLiteral("This is your expected date of death.")));
}

HOURWELL_TEST_MAIN(TestForm)
#include "tst_form.moc"
