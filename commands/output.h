// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace hourwell {

// The save dialog's answer with ".pdf" appended unless it already ends so, in any case.
QString pdf_name_with_extension(const QString &name);

// What the warning says when painting on a printer cannot begin.
struct OutputFailure
{
    QString title;
    QString text;
};

// A printer with an output file writes a PDF there and is named by that file; any other by its printer name.
OutputFailure output_failure(const QString &output_file_name, const QString &printer_name);

} // namespace hourwell
