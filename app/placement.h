// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// Window placement as plain functions that tests can feed values: centring, a stored size that must fit
// the screen, and the screen a window opens on.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace hourwell {

// Largest integer not above a / b, for b > 0.
constexpr int floor_div(int a, int b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Where center_window puts a window of the given size on a screen of the given available geometry.
QPoint centred_position(QSize window, QRect screen);

// A stored window size clamped, each dimension separately, to the available area of a screen; unchanged when it
// fits already or the area is empty.
QSize size_within(QSize size, QRect available);

// The available geometry of the screen at position, else of the primary screen; empty when there is no screen.
QRect opening_screen_area(QPoint position);

} // namespace hourwell
