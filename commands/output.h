// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// Print, print preview, PDF export and clipboard copy of the window's image.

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

// The warning for a printer that cannot begin: named by its output file when it writes a PDF, else by its name.
OutputFailure output_failure(const QString &output_file_name, const QString &printer_name);

} // namespace hourwell
