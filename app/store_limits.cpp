// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// A font read from the settings store within the bounds of store_limits.h.

#include "app/store_limits.h"

#include <cmath>

namespace hourwell {

QFont font_from_store(const QString &text, const QFont &start_up)
{
    QFont stored = start_up;
    if (!stored.fromString(text))
        return start_up;
    // Written as "within" tests so that a NaN size or spacing fails them too.
    const bool size_within_limit = stored.pointSizeF() <= _font_size_limit && stored.pixelSize() <= _font_size_limit;
    const bool spacing_within_limit = std::abs(stored.letterSpacing()) <= _font_spacing_limit &&
                                      std::abs(stored.wordSpacing()) <= _font_spacing_limit;
    if (!size_within_limit || !spacing_within_limit || stored.family().size() > _font_family_limit)
        return start_up;
    return stored;
}

} // namespace hourwell
