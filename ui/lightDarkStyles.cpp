// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The application's light and dark style sheets.

#include "ui/lightDarkStyles.h"

namespace hourwell {

// The scroll-bar page rule lists its selector pair twice with no comma at the line break, so the middle two form a
// descendant selector that matches nothing; the rule styles only the vertical add-page and the horizontal sub-page.

const QString LIGHT_STYLESHEET = QStringLiteral(R"css(
QWidget {
    background-color: #d5d2c9;
    color: #000000;
}

/* Text inputs */
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox,
QDateEdit, QTimeEdit, QDateTimeEdit, QSpinBox::up-button, QSpinBox::down-button {
    background-color: #ffffff;
    color: #000000;
    selection-background-color: #0078d7;
    selection-color: #ffffff;
    border: 1px solid #c0c0c0;
    border-radius: 3px;
}

/* List widget */
QListWidget {
    background-color: #f5f2e9;
    color: #000000;
    selection-background-color: #0078d7;
    selection-color: #ffffff;
    border: 1px solid #c0c0c0;
    border-radius: 3px;
}

/* Buttons */
QPushButton, QToolButton {
    background-color: #efefef;
    color: #000000;
    border: 1px solid #c0c0c0;
    border-radius: 4px;
    padding: 4px 8px;
}
QPushButton:hover, QToolButton:hover {
    background-color: #f6f6f6;
}
QPushButton:pressed, QToolButton:pressed {
    background-color: #e0e0e0;
}

/* Menus */
QMenu {
    background-color: #ffffff;
    color: #000000;
}
QMenu::item:selected {
    background-color: #0078d7;
    color: #ffffff;
}

/* Toolbars and status bar */
QToolBar, QStatusBar {
    background-color: #e5e5e5;
}

/* Tabs */
QTabWidget::pane {
    border: 1px solid #c0c0c0;
}
QTabBar::tab {
    background-color: #efefef;
    color: #000000;
    padding: 4px 8px;
}
QTabBar::tab:selected {
    background-color: #ffffff;
}

/* Scrollbars (simple light) */
QScrollBar:vertical {
    background-color: #f0f0f0;
    border: 1px solid #c0c0c0;
    margin: 10px 0 10px 0;
}

/* Scrollbars (simple light) */
QScrollBar:horizontal {
    background-color: #f0f0f0;
    border: 1px solid #c0c0c0;
    margin: 0 10px 0 10px;
}

QScrollBar::sub-line:vertical {
    background: #d9d9d9;
    height: 10px;
    subcontrol-position: top;
    subcontrol-origin: margin;
    border: 1px solid #c0c0c0;
}

QScrollBar::add-line:vertical {
    background: #d9d9d9;
    height: 10px;
    subcontrol-position: bottom;
    subcontrol-origin: margin;
    border: 1px solid #c0c0c0;
}

QScrollBar::sub-line:horizontal {
    background: #d9d9d9;
    width: 10px;
    subcontrol-position: left;
    subcontrol-origin: margin;
    border: 1px solid #c0c0c0;
}

QScrollBar::add-line:horizontal {
    background: #d9d9d9;
    width: 10px;
    subcontrol-position: right;
    subcontrol-origin: margin;
    border: 1px solid #c0c0c0;
}

QScrollBar::handle:horizontal {
    border: 1px solid grey;
    min-width: 5px;
    background: #f0f0f0;
}

QScrollBar::handle:vertical {
    border: 1px solid grey;
    min-height: 5px;
    background: #f0f0f0;
}

QScrollBar::add-page:vertical, QScrollBar::sub-page:horizontal
QScrollBar::add-page:vertical, QScrollBar::sub-page:horizontal {
    background: #f0f0f0;
}

/* Tooltips */
QToolTip {
    color: #000000;
    background-color: #ffffdd;
    border: 1px solid #c0c0c0;
}
)css");

// Follows the light sheet's layout with dark colors, and adds two radio-button indicator rules
// that the light sheet lacks: a 10px square with a 5px radius draws as a circle, and the checked
// state fills both it and its border with #f0f0f0. The raw literal with the css delimiter lets the
// text hold quotes and parentheses unescaped. The selected menu item sets only its background, so
// its text keeps the white set by the QMenu rule. The 10px scroll-bar margins match the 10px arrow
// buttons that subcontrol-origin margin places inside them.
const QString DARK_STYLESHEET = QStringLiteral(R"css(
QWidget {
    background-color: #353535;
    color: #ffffff;
}

/* Text inputs */
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox,
QDateEdit, QTimeEdit, QDateTimeEdit, QSpinBox::up-button, QSpinBox::down-button {
    background-color: #2a2a2a;
    color: #ffffff;
    selection-background-color: #2a82da;
    selection-color: #ffffff;
    border: 1px solid #202020;
    border-radius: 3px;
}

/* List widget */
QListWidget {
    background-color: #3a3a3a;
    color: #ffffff;
    selection-background-color: #2a82da;
    selection-color: #ffffff;
    border: 1px solid #202020;
    border-radius: 3px;
}

/* Buttons */
QPushButton, QToolButton {
    background-color: #353535;
    color: #ffffff;
    border: 1px solid #808080;
    border-radius: 4px;
    padding: 4px 8px;
}
QPushButton:hover, QToolButton:hover {
    background-color: #454545;
}
QPushButton:pressed, QToolButton:pressed {
    background-color: #2a2a2a;
}
QRadioButton::indicator {
    width: 10px;
    height: 10px;
    border-radius: 5px;
    border: 1px solid #a0a0a0;
    background-color: #202020;
}
QRadioButton::indicator:checked {
    background-color: #f0f0f0;
    border: 1px solid #f0f0f0;
}

/* Menus */
QMenu {
    background-color: #353535;
    color: #ffffff;
}
QMenu::item:selected {
    background-color: #2a82da;
}

/* Toolbars and status bar */
QToolBar, QStatusBar {
    background-color: #303030;
}

/* Tabs */
QTabWidget::pane {
    border: 1px solid #202020;
}
QTabBar::tab {
    background-color: #353535;
    color: #ffffff;
    padding: 4px 8px;
}
QTabBar::tab:selected {
    background-color: #454545;
}

/* Scrollbars (simple dark) */
QScrollBar:vertical {
    background-color: #2a2a2a;
    border: 1px solid #555555;
    margin: 10px 0 10px 0;
}

/* Scrollbars (simple dark) */
QScrollBar:horizontal {
    background-color: #2a2a2a;
    border: 1px solid #555555;
    margin: 0 10px 0 10px;
}

QScrollBar::sub-line:vertical {
    background: #2a2a2a;
    height: 10px;
    subcontrol-position: top;
    subcontrol-origin: margin;
    border: 1px solid #c0c0c0;
}

QScrollBar::add-line:vertical {
    background: #2a2a2a;
    height: 10px;
    subcontrol-position: bottom;
    subcontrol-origin: margin;
    border: 1px solid #c0c0c0;
}

QScrollBar::sub-line:horizontal {
    background: #2a2a2a;
    width: 10px;
    subcontrol-position: left;
    subcontrol-origin: margin;
    border: 1px solid #c0c0c0;
}

QScrollBar::add-line:horizontal {
    background: #2a2a2a;
    width: 10px;
    subcontrol-position: right;
    subcontrol-origin: margin;
    border: 1px solid #c0c0c0;
}

QScrollBar::handle:horizontal {
    border: 1px solid white;
    min-width: 5px;
    background: #2a2a2a;
}

QScrollBar::handle:vertical {
    border: 1px solid white;
    min-height: 5px;
    background: #2a2a2a;
}

QScrollBar::add-page:vertical, QScrollBar::sub-page:horizontal
QScrollBar::add-page:vertical, QScrollBar::sub-page:horizontal {
    background: #2a2a2a;
}

/* Tooltips */
QToolTip {
    color: #ffffff;
    background-color: #2a82da;
    border: 1px solid #ffffff;
}
)css");

} // namespace hourwell
