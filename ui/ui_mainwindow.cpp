// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The main window's form: the widget tree, layouts, fonts and texts that setupUi() builds.

#include "ui/ui_mainwindow.h"

#include <QtWidgets>

namespace hourwell {

namespace {

// One value per distinct pair, reused; stretch stays 0 in both directions.
constexpr QSizePolicy _minimum_expanding_both{QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding};
constexpr QSizePolicy _preferred_both{QSizePolicy::Preferred, QSizePolicy::Preferred};
constexpr QSizePolicy _preferred_minimum{QSizePolicy::Preferred, QSizePolicy::Minimum};
constexpr QSizePolicy _preferred_fixed{QSizePolicy::Preferred, QSizePolicy::Fixed};
constexpr QSizePolicy _minimum_minimum_expanding{QSizePolicy::Minimum, QSizePolicy::MinimumExpanding};
constexpr QSizePolicy _maximum_preferred{QSizePolicy::Maximum, QSizePolicy::Preferred};
constexpr QSizePolicy _fixed_both{QSizePolicy::Fixed, QSizePolicy::Fixed};

// Captions hug the right edge so each one sits next to its value in the column to its right.
constexpr Qt::Alignment _caption_alignment = Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter;
// Used for the titles of the ages, dates and probabilities group boxes.
constexpr Qt::Alignment _title_alignment = Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop;

// Changes only the two policy values: the widget keeps its own height-for-width flag.
void apply_policy(QWidget *widget, QSizePolicy policy)
{
    // The constexpr policies above never carry height-for-width, so without copying the flag first
    // every call would clear it.
    policy.setHeightForWidth(widget->sizePolicy().hasHeightForWidth());
    widget->setSizePolicy(policy);
}

// The parent takes ownership, so nothing here is deleted by hand; the object name is what
// connectSlotsByName in setupUi matches against. When T is a layout and the parent a widget, the
// new layout is installed as that widget's layout.
template <typename T, typename Parent> T *create(Parent *parent, const char *name)
{
    auto *object = new T(parent);
    object->setObjectName(name);
    return object;
}

// A layout without a parent; addLayout() gives it one later.
template <typename T> T *create_column(const char *name, int spacing)
{
    auto *column = new T();
    column->setObjectName(name);
    // Every caller passes 0, so the caption column and the value column it faces both stack their
    // rows with no gap.
    column->setSpacing(spacing);
    return column;
}

// Only WindowText, Base and Window are set; every other role keeps the default palette. For
// example, text_palette(QColor(0, 0, 255)) gives blue text while the window is active or inactive,
// and grey (106, 104, 100) text once the widget is disabled.
QPalette text_palette(const QColor &active_text)
{
    const QBrush text(active_text, Qt::SolidPattern);
    const QBrush white(QColor(255, 255, 255, 255), Qt::SolidPattern);
    const QBrush window(QColor(212, 208, 200, 255), Qt::SolidPattern);
    const QBrush disabled_text(QColor(106, 104, 100, 255), Qt::SolidPattern);
    QPalette palette;
    // Active and Inactive get identical brushes, so the text keeps its colour when the window
    // loses focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setBrush(group, QPalette::WindowText, text);
        palette.setBrush(group, QPalette::Base, white);
        palette.setBrush(group, QPalette::Window, window);
    }
    palette.setBrush(QPalette::Disabled, QPalette::WindowText, disabled_text);
    // A disabled widget's base takes the window colour instead of white.
    palette.setBrush(QPalette::Disabled, QPalette::Base, window);
    palette.setBrush(QPalette::Disabled, QPalette::Window, window);
    return palette;
}

// Only the named attributes are set, so family and size come from the parent widget.
QFont bold_font()
{
    QFont font;
    font.setBold(true);
    return font;
}

// Only the age-in-seconds and D-Day value labels use this; the other bold value labels keep
// kerning.
QFont bold_font_without_kerning()
{
    QFont font;
    font.setBold(true);
    font.setKerning(false);
    return font;
}

// Builds the age box as a right-aligned caption column beside a bold blue value column, parented
// to centralwidget, which must already exist. It does not place the box in formLayout; setupUi
// does that.
void build_ages_box(Ui_MainWindow &ui)
{
    ui.GroupBoxAges = create<QGroupBox>(ui.centralwidget, "GroupBoxAges");
    apply_policy(ui.GroupBoxAges, _preferred_both);
    ui.GroupBoxAges->setAlignment(_title_alignment);
    ui.horizontalLayout_2 = create<QHBoxLayout>(ui.GroupBoxAges, "horizontalLayout_2");
    ui.horizontalLayout_2->setSpacing(10);
    // SetMaximumSize caps the group box at the layout's maximum size.
    ui.horizontalLayout_2->setSizeConstraint(QLayout::SetMaximumSize);

    ui.verticalLayout_5 = create_column<QVBoxLayout>("verticalLayout_5", 0);
    ui.verticalLayout_5->setSizeConstraint(QLayout::SetDefaultConstraint);
    const QPalette dark_text = text_palette(QColor(1, 1, 1, 255));
    // Each entry pairs the address of a ui member with its object name, so the loop stores each
    // new label back into ui, in top-to-bottom order.
    const std::pair<QLabel **, const char *> captions[] = {{&ui.lblAgeYears, "lblAgeYears"},
                                                           {&ui.lblAgeSeconds, "lblAgeSeconds"}};
    for (const auto &[caption, name] : captions) {
        *caption = create<QLabel>(ui.GroupBoxAges, name);
        apply_policy(*caption, _preferred_both);
        (*caption)->setPalette(dark_text);
        (*caption)->setAlignment(_caption_alignment);
        ui.verticalLayout_5->addWidget(*caption);
    }
    // The parentless column gets its parent here, through horizontalLayout_2.
    ui.horizontalLayout_2->addLayout(ui.verticalLayout_5);

    ui.verticalLayout_4 = create_column<QVBoxLayout>("verticalLayout_4", 0);
    ui.verticalLayout_4->setSizeConstraint(QLayout::SetDefaultConstraint);
    // Values use blue text where captions use near-black, so the two columns are told apart by
    // colour as well as weight.
    const QPalette blue_text = text_palette(QColor(0, 0, 255, 255));
    ui.lblAgeYearsValue = create<QLabel>(ui.GroupBoxAges, "lblAgeYearsValue");
    apply_policy(ui.lblAgeYearsValue, _preferred_both);
    ui.lblAgeYearsValue->setPalette(blue_text);
    ui.lblAgeYearsValue->setFont(bold_font());
    ui.verticalLayout_4->addWidget(ui.lblAgeYearsValue);
    ui.lblAgeSecondsValue = create<QLabel>(ui.GroupBoxAges, "lblAgeSecondsValue");
    apply_policy(ui.lblAgeSecondsValue, _preferred_both);
    ui.lblAgeSecondsValue->setPalette(blue_text);
    // The two value labels differ only in font: this one drops kerning.
    ui.lblAgeSecondsValue->setFont(bold_font_without_kerning());
    ui.verticalLayout_4->addWidget(ui.lblAgeSecondsValue);
    ui.horizontalLayout_2->addLayout(ui.verticalLayout_4);
}

// The box is parented to GroupBoxDates, so this must run after build_dates_box has created it.
void build_sex_box(Ui_MainWindow &ui)
{
    ui.GroupBoxSex = create<QGroupBox>(ui.GroupBoxDates, "GroupBoxSex");
    apply_policy(ui.GroupBoxSex, _preferred_both);
    ui.verticalLayout_3 = create<QVBoxLayout>(ui.GroupBoxSex, "verticalLayout_3");
    ui.verticalLayout_3->setSpacing(0);
    // No button group: the two buttons exclude each other as auto-exclusive siblings.
    ui.radioButtonFemale = create<QRadioButton>(ui.GroupBoxSex, "radioButtonFemale");
    apply_policy(ui.radioButtonFemale, _minimum_minimum_expanding);
    ui.radioButtonFemale->setCursor(QCursor(Qt::PointingHandCursor));
    ui.verticalLayout_3->addWidget(ui.radioButtonFemale);
    ui.radioButtonMale = create<QRadioButton>(ui.GroupBoxSex, "radioButtonMale");
    apply_policy(ui.radioButtonMale, _minimum_minimum_expanding);
    ui.radioButtonMale->setCursor(QCursor(Qt::PointingHandCursor));
    // Male is the starting choice; checking Female later unchecks it through auto-exclusivity.
    ui.radioButtonMale->setChecked(true);
    ui.verticalLayout_3->addWidget(ui.radioButtonMale);
}

// Builds the birth-date editor column and the sex box side by side in one horizontal layout.
void build_dates_box(Ui_MainWindow &ui)
{
    ui.GroupBoxDates = create<QGroupBox>(ui.centralwidget, "GroupBoxDates");
    ui.GroupBoxDates->setEnabled(true);
    apply_policy(ui.GroupBoxDates, _preferred_minimum);
    ui.GroupBoxDates->setStyleSheet(QString());
    ui.GroupBoxDates->setAlignment(_title_alignment);
    ui.horizontalLayout = create<QHBoxLayout>(ui.GroupBoxDates, "horizontalLayout");
    ui.horizontalLayout->setSizeConstraint(QLayout::SetMaximumSize);
    // -1 leaves the left, right and bottom margins at the style's values and changes only the top.
    ui.horizontalLayout->setContentsMargins(-1, _dates_box_top_margin, -1, -1);

    ui.verticalLayout_2 = create_column<QVBoxLayout>("verticalLayout_2", 0);
    QDateEdit *editor = create<QDateEdit>(ui.GroupBoxDates, "dateEditBirthdate");
    ui.dateEditBirthdate = editor;
    editor->setEnabled(true);
    apply_policy(editor, _preferred_fixed);
    editor->setPalette(text_palette(QColor(1, 1, 1, 255)));
    editor->setCursor(QCursor(Qt::ArrowCursor));
    editor->setAutoFillBackground(false);
    editor->setFrame(true);
    // An impossible day or a date outside the range goes to the nearest valid date, not back.
    editor->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // The cursor starts in the year section, so the first up/down steps change the year.
    editor->setCurrentSection(QDateTimeEdit::YearSection);
    // A birth date shows as, for example, 1990-07-04: four-digit year, then two-digit month and
    // day.
    editor->setDisplayFormat(QString::fromUtf8("yyyy-MM-dd"));
    // With no calendar popup, the date changes only by typing or stepping, as the editor's tooltip
    // describes.
    editor->setCalendarPopup(false);
    ui.verticalLayout_2->addWidget(editor);
    ui.horizontalLayout->addLayout(ui.verticalLayout_2);

    // Called after GroupBoxDates exists, because the sex box needs it as parent.
    build_sex_box(ui);
    ui.horizontalLayout->addWidget(ui.GroupBoxSex);
}

// Builds four caption rows against four value rows; the first three value labels are made in a
// loop and the D-Day value is set up on its own.
void build_probabilities_box(Ui_MainWindow &ui)
{
    ui.GroupBoxProbabilities = create<QGroupBox>(ui.centralwidget, "GroupBoxProbabilities");
    apply_policy(ui.GroupBoxProbabilities, _preferred_both);
    ui.GroupBoxProbabilities->setAlignment(_title_alignment);
    ui.horizontalLayout_4 = create<QHBoxLayout>(ui.GroupBoxProbabilities, "horizontalLayout_4");
    ui.horizontalLayout_4->setSizeConstraint(QLayout::SetMaximumSize);

    ui.verticalLayoutProbabilitiesLabels = create_column<QVBoxLayout>("verticalLayoutProbabilitiesLabels", 0);
    const std::pair<QLabel **, const char *> captions[] = {{&ui.lblDeathProbability, "lblDeathProbability"},
                                                           {&ui.lblYearsLeft, "lblYearsLeft"},
                                                           {&ui.lblSecondsLeft, "lblSecondsLeft"},
                                                           {&ui.lblDDay, "lblDDay"}};
    for (const auto &[caption, name] : captions) {
        *caption = create<QLabel>(ui.GroupBoxProbabilities, name);
        apply_policy(*caption, _preferred_both);
        (*caption)->setAlignment(_caption_alignment);
        ui.verticalLayoutProbabilitiesLabels->addWidget(*caption);
    }
    ui.horizontalLayout_4->addLayout(ui.verticalLayoutProbabilitiesLabels);

    ui.verticalLayoutProbabilitiesValues = create_column<QVBoxLayout>("verticalLayoutProbabilitiesValues", 0);
    // Three of the four values share the same policy and bold font; lblDDayValue follows
    // separately.
    const std::pair<QLabel **, const char *> values[] = {{&ui.lblDeathProbabilityValue, "lblDeathProbabilityValue"},
                                                         {&ui.lblYearsLeftValue, "lblYearsLeftValue"},
                                                         {&ui.lblSecondsLeftValue, "lblSecondsLeftValue"}};
    for (const auto &[value, name] : values) {
        *value = create<QLabel>(ui.GroupBoxProbabilities, name);
        apply_policy(*value, _preferred_both);
        (*value)->setFont(bold_font());
        ui.verticalLayoutProbabilitiesValues->addWidget(*value);
    }
    ui.lblDDayValue = create<QLabel>(ui.GroupBoxProbabilities, "lblDDayValue");
    // Maximum horizontally: this label never grows beyond its size hint, unlike the other values.
    apply_policy(ui.lblDDayValue, _maximum_preferred);
    ui.lblDDayValue->setFont(bold_font_without_kerning());
    // Deliberately not passed through translation.
    ui.lblDDayValue->setToolTip(QString::fromUtf8("This is your expected date of death. It is the\n"
                                                  "date by which half the people your age\n"
                                                  "now will have died."));
    ui.lblDDayValue->setWhatsThis(QString());
    ui.lblDDayValue->setMargin(0);
    ui.verticalLayoutProbabilitiesValues->addWidget(ui.lblDDayValue);
    ui.horizontalLayout_4->addLayout(ui.verticalLayoutProbabilitiesValues);
}

} // namespace

// The order matters: centralwidget before the boxes, the dates box before the sex box, every
// widget before retranslateUi, which dereferences them all, and object names before
// connectSlotsByName.
void Ui_MainWindow::setupUi(QMainWindow *MainWindow)
{
    // A name the caller has already set is kept.
    if (MainWindow->objectName().isEmpty())
        MainWindow->setObjectName("MainWindow");
    MainWindow->setEnabled(true);
    // The menu bar below is given the same 353-pixel width.
    MainWindow->resize(353, 426);
    MainWindow->setMinimumSize(QSize(0, 0));
    // 16777215 is the Qt maximum widget size, so no maximum is imposed.
    MainWindow->setMaximumSize(QSize(16777215, 16777215));
    MainWindow->setBaseSize(QSize(0, 0));
    MainWindow->setMouseTracking(false);
    MainWindow->setAnimated(false);

    actionAbout = create<QAction>(MainWindow, "actionAbout");
    actionAbout->setAutoRepeat(false);

    centralwidget = create<QWidget>(MainWindow, "centralwidget");
    centralwidget->setEnabled(true);
    apply_policy(centralwidget, _minimum_expanding_both);
    formLayout = create<QFormLayout>(centralwidget, "formLayout");
    formLayout->setSizeConstraint(QLayout::SetDefaultConstraint);
    formLayout->setFormAlignment(Qt::AlignCenter);
    // Puts 20 pixels between the four form rows.
    formLayout->setVerticalSpacing(20);

    // Ages first: the layout grows to two rows and the dates fill the first one.
    build_ages_box(*this);
    formLayout->setWidget(1, QFormLayout::FieldRole, GroupBoxAges);
    build_dates_box(*this);
    formLayout->setWidget(0, QFormLayout::FieldRole, GroupBoxDates);
    build_probabilities_box(*this);
    // Rows 0 to 3 hold dates, ages, probabilities and help, all in FieldRole with no row labels.
    formLayout->setWidget(2, QFormLayout::FieldRole, GroupBoxProbabilities);
    helpButton = create<QPushButton>(centralwidget, "helpButton");
    apply_policy(helpButton, _fixed_both);
    helpButton->setCursor(QCursor(Qt::PointingHandCursor));
    helpButton->setAutoDefault(false);
    formLayout->setWidget(3, QFormLayout::FieldRole, helpButton);

    MainWindow->setCentralWidget(centralwidget);
    menubar = create<QMenuBar>(MainWindow, "menubar");
    menubar->setGeometry(QRect(0, 0, 353, 30));
    MainWindow->setMenuBar(menubar);
    statusbar = create<QStatusBar>(MainWindow, "statusbar");
    statusbar->setEnabled(true);
    MainWindow->setStatusBar(statusbar);

    // Tab goes from Female to Male, then to the date editor.
    QWidget::setTabOrder(radioButtonFemale, radioButtonMale);
    QWidget::setTabOrder(radioButtonMale, dateEditBirthdate);

    retranslateUi(MainWindow);

    // Slots on MainWindow named on_<objectName>_<signal> are connected here, which relies on the
    // names given by create.
    QMetaObject::connectSlotsByName(MainWindow);
}

// Every text goes through translate with context "MainWindow", except the D-Day tooltip set in
// build_probabilities_box. Calling this again reapplies every text, including the value labels.
void Ui_MainWindow::retranslateUi(QMainWindow *MainWindow)
{
    // The third argument, nullptr, means no disambiguation text, so identical source strings share
    // one translation.
    const auto tr = [](const char *text) { return QCoreApplication::translate("MainWindow", text, nullptr); };
    MainWindow->setWindowTitle(tr("Hourwell"));
    actionAbout->setText(tr("About"));
    GroupBoxAges->setTitle(tr("Your Age"));
    lblAgeYears->setText(tr("Years:"));
    lblAgeSeconds->setText(tr("Seconds:"));
    lblAgeYearsValue->setToolTip(tr("This is your current age in years."));
    // The value labels start with these texts, and any later call here puts them back, overwriting
    // whatever values were shown.
    lblAgeYearsValue->setText(tr("2.0"));
    lblAgeSecondsValue->setToolTip(tr("This is your current age in seconds."));
    lblAgeSecondsValue->setText(tr("63,000,000"));
    GroupBoxDates->setTitle(tr("Set Your Birthdate and Sex"));
    dateEditBirthdate->setToolTip(tr("Select your birth date by clicking the numbers\n"
                                     "and  buttons, or by tabbing and using the up &\n"
                                     "down arrow keys."));
    GroupBoxSex->setToolTip(tr("Choose your sex"));
    GroupBoxSex->setTitle(tr("Sex"));
    radioButtonFemale->setStatusTip(tr("Pick your sex as female"));
    radioButtonFemale->setText(tr("Female"));
    radioButtonMale->setStatusTip(tr("Pick your sex as male"));
    radioButtonMale->setText(tr("Male"));
    GroupBoxProbabilities->setTitle(tr("Your Life Expectancy"));
    lblDeathProbability->setText(tr("Death Probability:"));
    lblYearsLeft->setText(tr("Years Left:"));
    lblSecondsLeft->setText(tr("Seconds Left:"));
    lblDDay->setText(tr("D-Day:"));
    lblDeathProbabilityValue->setToolTip(tr("This shows the likelihood you will die\n"
                                            "within a year's time."));
    // This probability value is translated as a whole phrase, so the number and the words around
    // it form a single string.
    lblDeathProbabilityValue->setText(tr("0.00% within one year"));
    lblYearsLeftValue->setToolTip(tr("This is your life expectancy in years."));
    lblYearsLeftValue->setText(tr("78.0"));
    lblSecondsLeftValue->setToolTip(tr("This is your life expectancy in seconds."));
    lblSecondsLeftValue->setText(tr("2,000,000,000"));
    lblDDayValue->setText(tr("2093-02-23  02:69:22 PM"));
    // The help button's text is translated like the rest; its policy was fixed at creation, so the
    // text decides its size.
    helpButton->setText(tr("Help"));
}

} // namespace hourwell
