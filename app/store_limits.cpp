// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#include "app/store_limits.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace hourwell {

namespace {

// Keys, group headers, the point, the size, the flag, the version, the date and the sex, written out.
constexpr qint64 _settings_fixed_bytes = 1024;
constexpr qint64 _default_block_size = 4096;

} // namespace

QFont font_from_store(const QString &text, const QFont &start_up)
{
    QFont stored = start_up;
    if (!stored.fromString(text))
        return start_up;
    // Written so that a size that is not a number is too large as well.
    const bool size_within_limit = stored.pointSizeF() <= _font_size_limit && stored.pixelSize() <= _font_size_limit;
    if (!size_within_limit || stored.family().size() > _font_family_limit)
        return start_up;
    return stored;
}

qint64 settings_file_bound(qint64 old_file_bytes, qint64 text_characters)
{
    return old_file_bytes + 4 * text_characters + _settings_fixed_bytes;
}

bool settings_write_fits(qint64 bytes_available, qint64 block_size, qint64 file_bytes)
{
    if (bytes_available < 0)
        return true;
    const qint64 block = block_size > 0 ? block_size : _default_block_size;
    const qint64 file_blocks = (file_bytes + block - 1) / block;
    return bytes_available >= (file_blocks + 2) * block;
}

bool settings_store_has_room(const QString &settings_file, qint64 text_characters)
{
    const QFileInfo file(settings_file);
    // Before the first write the settings folder may not exist yet.
    QFileInfo folder(file.absolutePath());
    while (!folder.exists() && !folder.isRoot())
        folder = QFileInfo(folder.absolutePath());
    const QStorageInfo storage(folder.absoluteFilePath());
    if (!storage.isValid() || !storage.isReady())
        return true;
    return settings_write_fits(storage.bytesAvailable(), storage.blockSize(),
                               settings_file_bound(file.size(), text_characters));
}

} // namespace hourwell
