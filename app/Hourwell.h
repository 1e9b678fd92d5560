// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// File-level values of the program: identity, paths, colours and shared constants. They are set once by
// init_file_values() during start-up, before any Qt object exists, and only read afterwards.

#include <QCoreApplication>
#include <QString>
#include <vector>

namespace hourwell {

struct Identity
{
    QString app_name;
    QString release;
    QString date;
};

// Name, release text and date from a revision-control keyword line.
Identity identity_from_rcs_id(const QString &rcs_id);

extern const QString _RCS_ID;

extern QString _app_name;
extern QString _release;
extern QString _date;
extern QString _author;
extern QString _domain;
extern QString _email;
extern QString _URL;

extern QString _q_home_path;
extern QString logfile;
extern QString basedir;
extern QString _iconFile;

extern const QString _color_age;
extern const QString _color_prob;
extern const QString _color_dday;

extern const QString _date_display_format;
extern const QString _settings_date_format;
constexpr int _settings_timer_milliseconds = 1000;
// Delay before retrying a settings write that found the file locked by another process. Slightly longer than the
// 1 s update period, so a retry begins just after an update and the window goes no longer than the retry's lock
// wait without an update.
constexpr int _settings_retry_milliseconds = 1200;
extern const QString _settings_file_version;
constexpr double _seconds_per_tropical_year = 31556925.1;

extern QString _help_text;
extern QString _about_text;

inline QString _T(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

// Start-up steps 2 to 7: identity, paths, log, colours, icon path, help text. basedir comes from argv0.
void init_file_values(const QString &executable_path);
// Start-up step 9.
void init_about_text();

// Desktop launch: the locale of the first preferred language (else en_US.UTF-8), exported as LANG.
QString choose_desktop_locale();

bool isApp();
QString icon_file_for(const QString &basedir);

void set_debug_mode(bool on);
void _DBG(const QString &s);

// The error log: opened for appending at its first record, one line of date, level and message per record.
void log_error(const QString &message);

// Ends the process after a fatal report. Tests replace it to observe the status instead.
using ExitFunction = void (*)(int status);
void set_exit_function(ExitFunction f);
void exit_process(int status);

// argv for QApplication, null-terminated, without a leading "DEBUG" argument; debug tells whether it was there.
std::vector<char *> qt_arguments(int argc, char **argv, bool &debug);

// The framed diagnostic written when a failure reaches the main program.
QString unexpected_error_block(const QString &where, const QString &kind, const QString &message);

// The whole program, from start-up to the end of the event loop; returns the process status.
int hourwell_main(int argc, char **argv);

} // namespace hourwell
