// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// What every test shares: a sandbox home folder (settings, log and working folder inside a temporary
// folder), the program's file-level values set up as start-up sets them, a recorded exit status in place
// of ending the process, and a way to answer modal dialogs from a timer.

#include <QApplication>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace hourwell::test {

class Sandbox
{
public:
    Sandbox();
    QString home() const { return dir.path(); }
    QString config_file() const; // the settings file of the default store

private:
    QTemporaryDir dir;
};

// Points the default settings store at a file of its own (by application name) and empties it; returns its path.
QString use_fresh_store(const QString &name);

// The environment for running the real binary with its home, settings and working folder in home.
QProcessEnvironment child_environment(const QString &home);
// The child's settings file for that home.
QString child_settings_file(const QString &home);
// The path of the real binary built beside the tests.
QString binary_path();

// For the end-to-end tests in a real X server: xdotool run to its end, its output without the last newline.
QString xdotool(const QStringList &arguments, int timeout_ms = 10000);
// The id of a visible window whose whole name is name, waiting up to timeout_ms; empty when there is none.
QString wait_for_window(const QString &name, int timeout_ms = 15000);
// True once no visible window has that name (waiting up to timeout_ms).
bool wait_for_no_window(const QString &name, int timeout_ms = 10000);
// Gives the window the keyboard focus (there is no window manager) and types the keys.
void press_keys(const QString &window_id, const QStringList &keys);
// A picture of the whole screen in the build's screenshot folder; returns its path.
QString screenshot(const QString &name);

// Start-up's file-level values and the application identity, as the main program sets them.
void prepare_application(const char *argv0);

// Status passed to the process-exit function since the last reset, or -1.
int recorded_exit_status();
void reset_recorded_exit_status();

// Calls act on the next modal widget once it is open (polling from the event loop), for at most timeout_ms.
void when_modal(std::function<void(QWidget *)> act, int timeout_ms = 5000);

// Answers the next message box with the given standard button; its text goes to *text when given.
void answer_message_box(int button, QString *text = nullptr, int timeout_ms = 5000);

// What the code under test writes on standard error while f runs.
template <typename F> QByteArray captured_stderr(F f)
{
    std::fflush(stderr);
    QTemporaryFile capture;
    if (!capture.open())
        return QByteArray("(cannot capture standard error)");
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    f();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    capture.seek(0);
    return capture.readAll();
}

} // namespace hourwell::test

#define HOURWELL_TEST_MAIN(TestObject)                                                                                 \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        hourwell::test::Sandbox sandbox;                                                                               \
        QApplication app(argc, argv);                                                                                  \
        hourwell::test::prepare_application(argv[0]);                                                                  \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
