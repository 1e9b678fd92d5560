// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// Bounds on what the settings store lets in, so that a damaged or hand-edited file cannot make the program
// unusable.

#include <QFont>
#include <QString>

namespace hourwell {

// A stored font larger than this, in points or in pixels, is rejected. The font dialog offers 1 to 512
// points; a size far beyond comes only from a damaged file and makes windows too large to draw.
constexpr double _font_size_limit = 1024;
// A stored font family longer than this is rejected. Family names run to a few dozen characters; a very
// long one slows down every redraw of the labels.
constexpr int _font_family_limit = 1024;
// A stored letter spacing (in per cent or in pixels) or word spacing (in pixels) beyond plus or minus this is
// rejected. The font dialog sets neither: only a damaged file holds one, and a huge one makes every label as
// wide as a window can be.
constexpr double _font_spacing_limit = 1024;

// The font that a stored font text describes, or start_up when QFont rejects the text or the font it gives
// lies beyond the limits above.
QFont font_from_store(const QString &text, const QFont &start_up);

} // namespace hourwell
