// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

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

// A stored window size reduced, each dimension on its own, to fit the available area of a screen; a smaller
// size stands, and an empty area bounds nothing.
QSize size_within(QSize size, QRect available);

// The available area of the screen that a window placed at position opens on: the screen there, otherwise
// the primary one; empty when there is no screen.
QRect opening_screen_area(QPoint position);

} // namespace hourwell
