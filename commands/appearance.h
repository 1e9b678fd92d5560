// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// The light or dark application sheet, and the group boxes' style sheet that carries the user's font.

#include "app/platform.h"

#include <QFont>
#include <QString>

namespace hourwell {

// Whether a colour scheme asks for the dark application sheet; an unknown scheme counts as light.
bool dark_mode_for(ColorScheme scheme);

// The font as style-sheet declarations, without selector, braces or final ';'.
QString qfont_to_css(const QFont &font);

// The group-box style template with its one "{0}" placeholder and doubled braces, runs of blanks folded to one.
QString group_box_style_template();
// The template with qfont_to_css(font) in place of "{0}" and its doubled braces made single.
QString group_box_style_sheet(const QString &gb_style, const QFont &font);

// The top contents margin a group box's layout needs for its contents to start below the title: the form's margin
// while the title ends above that, else just enough. title_end (the first row below the title) and contents_top (the
// top of the box's contents rectangle, inside the sheet's margin and border) are in the box's coordinates.
int top_margin_below_title(int form_margin, int title_end, int contents_top);

} // namespace hourwell
