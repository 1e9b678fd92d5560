// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// The check that a settings file a QSettings has just written holds all of the text Qt meant to write. Qt 6.4
// reports a failed flush of its 16 KiB write buffer, but it ignores a short write(2) followed by ENOSPC, so a line
// longer than the buffer, which goes to write(2) directly, can be cut without an error. The check:
// - The file's lines must be those of the keys Qt holds: a header per group, a line per key, and a line feed at the
//   end of the last line.
// - Where no value set now makes a long line (over 4 KiB), every long line must be the old file's, byte for byte
//   and in the same order: such lines are keys Qt kept from the old file.
// - Otherwise Qt's reader reads the file back under a path Qt has no cache entry for, and every value Qt can look up
//   must have the type, length and hash of the value Qt holds.
// Every file is read with pread(2), never mapped, so a file another program truncates meanwhile fails the check
// instead of raising SIGBUS.

#include "app/settings_file.h"

#include <QByteArray>
#include <QList>
#include <QSettings>
#include <QString>
#include <utility>

namespace hourwell {

// What a QSettings that has just synced meant its file to hold.
class ExpectedSettingsText
{
public:
    // written: the QSettings after its sync; set: the values set over the keys it read from the old file.
    ExpectedSettingsText(const QSettings &written, const SettingsValues &set);

    // Whether the file fd refers to holds all of it. old_file is the file it replaces, empty when there was none.
    bool is_whole(int fd, const QByteArray &old_file) const;

    // The lines of a settings file as Qt writes them: a header per group, a line per key (Qt escapes every line
    // feed and bracket in keys and values), a blank line between groups.
    struct Shape
    {
        qint64 headers = 0;
        qint64 entries = 0;
        bool last_line_ends = true;
        bool operator==(const Shape &other) const
        {
            return headers == other.headers && entries == other.entries && last_line_ends == other.last_line_ends;
        }
    };
    // A value as its type, length and a hash of its contents, so that a value cut short never passes for the whole
    // one and checking it keeps no copy of a long value.
    struct ValuePrint
    {
        int type = 0;
        qsizetype length = 0;
        size_t hash = 0;
        bool operator==(const ValuePrint &other) const
        {
            return type == other.type && length == other.length && hash == other.hash;
        }
    };

private:
    bool values_read_back(int fd) const;

    Shape shape;
    QList<std::pair<QString, ValuePrint>> values;
    bool long_values_set = true;
};

// The check on its own, for tests: whether file holds all that meant, a QSettings that has just written it after
// the values set were set, meant to write. old is the file it replaces, empty when there was none.
bool settings_text_is_whole(const QString &file, const QSettings &meant, const SettingsValues &set,
                            const QString &old = {});

} // namespace hourwell
