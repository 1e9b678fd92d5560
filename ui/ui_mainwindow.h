// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// The main window's form: builds the whole widget tree on a given QMainWindow and sets its texts.
// It has no behaviour; MainWindow attaches all of it to these members.

class QAction;
class QDateEdit;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QVBoxLayout;
class QWidget;

namespace hourwell {

// The top contents margin of the birth-date box's layout; the other boxes' layouts keep the style's margins.
constexpr int _dates_box_top_margin = 12;

class Ui_MainWindow
{
public:
    QAction *actionAbout = nullptr;
    QWidget *centralwidget = nullptr;
    QFormLayout *formLayout = nullptr;
    QGroupBox *GroupBoxAges = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QVBoxLayout *verticalLayout_5 = nullptr;
    QLabel *lblAgeYears = nullptr;
    QLabel *lblAgeSeconds = nullptr;
    QVBoxLayout *verticalLayout_4 = nullptr;
    QLabel *lblAgeYearsValue = nullptr;
    QLabel *lblAgeSecondsValue = nullptr;
    QGroupBox *GroupBoxDates = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QDateEdit *dateEditBirthdate = nullptr;
    QGroupBox *GroupBoxSex = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QRadioButton *radioButtonFemale = nullptr;
    QRadioButton *radioButtonMale = nullptr;
    QGroupBox *GroupBoxProbabilities = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QVBoxLayout *verticalLayoutProbabilitiesLabels = nullptr;
    QLabel *lblDeathProbability = nullptr;
    QLabel *lblYearsLeft = nullptr;
    QLabel *lblSecondsLeft = nullptr;
    QLabel *lblDDay = nullptr;
    QVBoxLayout *verticalLayoutProbabilitiesValues = nullptr;
    QLabel *lblDeathProbabilityValue = nullptr;
    QLabel *lblYearsLeftValue = nullptr;
    QLabel *lblSecondsLeftValue = nullptr;
    QLabel *lblDDayValue = nullptr;
    QPushButton *helpButton = nullptr;
    QMenuBar *menubar = nullptr;
    QStatusBar *statusbar = nullptr;

    void setupUi(QMainWindow *MainWindow);
    void retranslateUi(QMainWindow *MainWindow);
};

} // namespace hourwell
