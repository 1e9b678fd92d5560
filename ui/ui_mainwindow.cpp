// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// STUB: to be written.
#include "ui/ui_mainwindow.h"

#include <QtWidgets>

namespace hourwell {
void Ui_MainWindow::setupUi(QMainWindow *MainWindow)
{
    centralwidget = new QWidget(MainWindow);
    formLayout = new QFormLayout(centralwidget);
    GroupBoxDates = new QGroupBox(centralwidget);
    GroupBoxAges = new QGroupBox(centralwidget);
    GroupBoxProbabilities = new QGroupBox(centralwidget);
    GroupBoxSex = new QGroupBox(GroupBoxDates);
    dateEditBirthdate = new QDateEdit(GroupBoxDates);
    radioButtonFemale = new QRadioButton(GroupBoxSex);
    radioButtonMale = new QRadioButton(GroupBoxSex);
    radioButtonMale->setChecked(true);
    lblAgeYearsValue = new QLabel(GroupBoxAges);
    lblAgeSecondsValue = new QLabel(GroupBoxAges);
    lblDeathProbabilityValue = new QLabel(GroupBoxProbabilities);
    lblYearsLeftValue = new QLabel(GroupBoxProbabilities);
    lblSecondsLeftValue = new QLabel(GroupBoxProbabilities);
    lblDDayValue = new QLabel(GroupBoxProbabilities);
    helpButton = new QPushButton(centralwidget);
    MainWindow->setCentralWidget(centralwidget);
    menubar = new QMenuBar(MainWindow);
    MainWindow->setMenuBar(menubar);
    statusbar = new QStatusBar(MainWindow);
    MainWindow->setStatusBar(statusbar);
}
void Ui_MainWindow::retranslateUi(QMainWindow *) {}
} // namespace hourwell
