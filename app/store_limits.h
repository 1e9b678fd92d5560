// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// Bounds on what the settings store lets in and writes out, so that a damaged or hand-edited file or a
// nearly full disk cannot make the program unusable or cut the file off.

#include <QFont>
#include <QString>

namespace hourwell {

// A stored font larger than this, in points or in pixels, is rejected. The font dialog offers 1 to 512
// points; a size far beyond comes only from a damaged file and makes windows too large to draw.
constexpr double _font_size_limit = 1024;
// A stored font family longer than this is rejected. Family names run to a few dozen characters; a very
// long one slows down every redraw of the labels.
constexpr int _font_family_limit = 1024;

// The font that a stored font text describes, or start_up when QFont rejects the text or the font it gives
// lies beyond the limits above.
QFont font_from_store(const QString &text, const QFont &start_up);

// An upper bound of the size of the settings file that an immediate write leaves: the keys already in the
// file are written back as Qt wrote them, and each character of the texts written takes at most four bytes
// (a control character becomes "\x1f").
qint64 settings_file_bound(qint64 old_file_bytes, qint64 text_characters);

// Whether a settings file of at most file_bytes can be written on a file system with bytes_available free in
// blocks of block_size: the new file goes beside the old one, with a lock file and one block to spare for the
// folder. An unknown free space (negative) lets the write go ahead; an unknown block size counts as 4096.
bool settings_write_fits(qint64 bytes_available, qint64 block_size, qint64 file_bytes);

// Whether the file system that holds the settings file, or will hold it, has room for an immediate write
// whose texts have text_characters characters in all.
bool settings_store_has_room(const QString &settings_file, qint64 text_characters);

} // namespace hourwell
