// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// STUB: to be written.
#include "ui/lightDarkStyles.h"

namespace hourwell {
const QString LIGHT_STYLESHEET;
const QString DARK_STYLESHEET;
} // namespace hourwell
