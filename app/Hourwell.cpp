// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The main program: start-up, the error log, the user break and the fatal-error path around the event loop.

#include "app/Hourwell.h"

#include "app/MainWindow.h"
#include "app/platform.h"
#include "app/texts.h"
#include "model/LifeExpectancy.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace hourwell {

// Maintained by hand at each release: the keyword line a revision-control system would expand.
const QString _RCS_ID =
    QStringLiteral("$Id: Hourwell.cpp,v 7.8 2026/08/14 09:30:00 builder Exp $ $Name: release7dot8 $");

QString _app_name;
QString _release;
QString _date;
QString _author;
QString _domain;
QString _email;
QString _URL;

QString _q_home_path;
QString logfile;
QString basedir;
QString _iconFile;

const QString _color_age = QStringLiteral("blue");
const QString _color_prob = QStringLiteral("green");
const QString _color_dday = QStringLiteral("#cf52d1");

const QString _date_display_format = QStringLiteral("yyyy-MM-dd");
const QString _settings_date_format = QStringLiteral("yyyy-MM-dd");
const QString _settings_file_version = QStringLiteral("2.0");

QString _help_text;
QString _about_text;

namespace {

const char *const _author_name = "Hourwell Developers";
const char *const _author_domain = "hourwell.example.org";
const char *const _email_local_part = "hello";

bool debug_mode = false;

std::FILE *log_stream = nullptr;

ExitFunction exit_function = nullptr;

// Where the main program is, for the unexpected-error block.
const char *main_program_step = "start-up";

volatile std::sig_atomic_t user_break_seen = 0;
int user_break_pipe[2] = {-1, -1};

} // namespace

// Splits the keyword line on runs of whitespace. For the line above, token 1 is "Hourwell.cpp,v",
// so the name is "Hourwell". Token 9 is "release7dot8", which becomes "7.8". Token 3 has its
// slashes turned into dashes.
Identity identity_from_rcs_id(const QString &rcs_id)
{
    const QStringList tokens = rcs_id.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // A token past the end is an empty string, so a short or empty keyword line gives empty fields
    // and never indexes out of range.
    const auto token = [&tokens](int i) { return i < tokens.size() ? tokens.at(i) : QString(); };
    Identity id;
    const QString file = token(1);
    id.app_name = file.contains('.') ? file.left(file.lastIndexOf('.')) : file;
    id.release =
        token(9).toLower().remove(QStringLiteral("release")).replace(QStringLiteral("dot"), QStringLiteral("."));
    // An unexpanded "$Name: $" leaves "$" as token 9, so the revision number in token 2 is used
    // instead.
    if (id.release == QStringLiteral("$"))
        id.release = token(2);
    id.date = token(3).replace('/', '-');
    return id;
}

namespace {

bool in_bundle(const QString &dir)
{
    return dir.contains(QStringLiteral("Contents/MacOS"));
}

} // namespace

QString icon_file_for(const QString &dir)
{
    const QString bare = _app_name + QStringLiteral(".icns");
    return in_bundle(dir) ? dir + QStringLiteral("/../Resources/") + bare : bare;
}

bool isApp()
{
    return in_bundle(basedir);
}

void init_file_values(const QString &executable_path)
{
    const Identity id = identity_from_rcs_id(_RCS_ID);
    _app_name = id.app_name;
    _release = id.release;
    _date = id.date;
    _author = QString::fromUtf8(_author_name);
    _domain = QString::fromUtf8(_author_domain);
    _email = QString::fromUtf8(_email_local_part) + '@' + _domain;
    _URL = QStringLiteral("<a href=\"https://%1\">%1</a>").arg(_domain);

    _q_home_path = QDir::homePath();
    // Joined, not concatenated: without HOME the home folder is "/", and the log is "/Hourwell.log".
    logfile = QDir(_q_home_path).filePath(_app_name + QStringLiteral(".log"));

    const QFileInfo exe(executable_path);
    const QString canonical = exe.canonicalFilePath();
    // canonicalFilePath() is empty when the file cannot be resolved, so the unresolved absolute
    // folder is used then.
    basedir = canonical.isEmpty() ? exe.absolutePath() : QFileInfo(canonical).path();
    _iconFile = icon_file_for(basedir);

    _help_text = compose_help_text(_app_name, logfile);
}

void init_about_text()
{
    _about_text = compose_about_text(_app_name, _email, _release, _date, _author, _URL);
}

void set_debug_mode(bool on)
{
    debug_mode = on;
}

void _DBG(const QString &s)
{
    if (!debug_mode)
        return;
    std::fprintf(stderr, "DEBUG: %s\n", s.toUtf8().constData());
    std::fflush(stderr);
}

// The stream is opened in append mode at the first record and then kept open. After a failed write
// or flush it is closed and set to null, so the next record tries to open it again.
void log_error(const QString &message)
{
    if (!log_stream)
        log_stream = std::fopen(QFile::encodeName(logfile).constData(), "a");
    if (!log_stream) {
        std::fprintf(stderr, "%s: cannot open the log file %s: %s\n", _app_name.toUtf8().constData(),
                     logfile.toUtf8().constData(), std::strerror(errno));
        return;
    }
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    // Each record is one line: a local-time stamp, the word ERROR, then the message.
    const QByteArray record = QByteArray(stamp) + " ERROR " + message.toUtf8() + '\n';
    if (std::fwrite(record.constData(), 1, size_t(record.size()), log_stream) != size_t(record.size()) ||
        std::fflush(log_stream) != 0) {
        std::fprintf(stderr, "%s: cannot write the log file %s\n", _app_name.toUtf8().constData(),
                     logfile.toUtf8().constData());
        std::fclose(log_stream);
        log_stream = nullptr;
    }
}

void set_exit_function(ExitFunction f)
{
    exit_function = f;
}

void exit_process(int status)
{
    // Flushed here because _exit below skips the stdio buffers, and a replaced exit function may
    // not end the process.
    std::fflush(stdout);
    std::fflush(stderr);
    if (exit_function) {
        exit_function(status);
        // The replacement returns, so the caller goes on running after its fatal report.
        return;
    }
    // No unwinding: the event loop may be nested several levels deep in a message box.
    ::_exit(status);
}

// where is placed directly before kind, so each line of it should end with a newline.
QString unexpected_error_block(const QString &where, const QString &kind, const QString &message)
{
    const QString rule(79, '=');
    return rule + '\n' + _app_name + QStringLiteral(": Unexpected error: diagnostic information follows:\n") +
           QStringLiteral("Where the failure arose:\n") + where + kind + QStringLiteral(": ") + message + '\n' + rule;
}

// Only the first argument is checked for DEBUG. For example, {"hourwell","DEBUG","-style","x"}
// gives {"hourwell","-style","x",null} and sets debug to true. The trailing null is not counted in
// the argc that the caller derives.
std::vector<char *> qt_arguments(int argc, char **argv, bool &debug)
{
    std::vector<char *> args(argv, argv + argc);
    debug = argc > 1 && std::strcmp(argv[1], "DEBUG") == 0;
    if (debug)
        args.erase(args.begin() + 1);
    args.push_back(nullptr);
    return args;
}

namespace {

// Runs as a signal handler, so it only sets the sig_atomic_t flag and writes one byte to the pipe.
// A failed write is ignored because the flag is still set.
extern "C" void on_interrupt(int)
{
    user_break_seen = 1;
    if (user_break_pipe[1] >= 0) {
        const char byte = 'x';
        [[maybe_unused]] const ssize_t n = ::write(user_break_pipe[1], &byte, 1);
    }
}

void install_user_break_handler()
{
    // Without a pipe both ends are -1, so the handler only sets the flag and check_user_break is
    // the only way the break is seen.
    if (::pipe(user_break_pipe) != 0)
        user_break_pipe[0] = user_break_pipe[1] = -1;
    struct sigaction action
    {
    };
    // sa_flags stays zero from the value-initialisation, so the handler stays installed after each
    // SIGINT.
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

[[noreturn]] void end_with_user_break()
{
    // _exit ends the process without running destructors or atexit handlers, so a window nested in
    // a message box does not need to unwind.
    std::fputs("\n*** User break\n", stderr);
    std::fflush(stderr);
    ::_exit(1);
}

// Polled at start-up points where no event loop is running yet to read the pipe.
void check_user_break()
{
    if (user_break_seen)
        end_with_user_break();
}

QString type_name(const std::type_info &type)
{
    int status = 0;
    // __cxa_demangle allocates with malloc, so the unique_ptr frees the result with std::free. If
    // demangling fails, the raw mangled name is used.
    std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                 std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : type.name());
}

[[noreturn]] void end_with_unexpected_error(const QString &where, const QString &kind, const QString &message)
{
    // Puts the current main_program_step at the head of the location chain, so the report shows
    // how far start-up had got.
    const QString chain =
        QStringLiteral("  in main program, step ") + QString::fromUtf8(main_program_step) + '\n' + where;
    const QString block = unexpected_error_block(chain, kind, message);
    log_error('\n' + block);
    std::fprintf(stderr, "%s\n", block.toUtf8().constData());
    std::fflush(stderr);
    ::_exit(1);
}

[[noreturn]] void end_with_current_exception(const QString &where)
{
    try {
        // Rethrows the exception being handled. This must only be called from inside a catch
        // block, because with no active exception the rethrow calls std::terminate.
        throw;
    } catch (const std::exception &e) {
        // typeid of a reference gives the dynamic type, so the report names the actual exception
        // class, not std::exception.
        end_with_unexpected_error(where, type_name(typeid(e)), QString::fromUtf8(e.what()));
    } catch (...) {
        end_with_unexpected_error(where, QStringLiteral("unknown exception"), QStringLiteral("(no message)"));
    }
}

// Catches exceptions thrown from slots and event handlers: Qt does not allow them to unwind through its event loop.
class HourwellApplication : public QApplication
{
public:
    HourwellApplication(int &argc, char **argv) : QApplication(argc, argv) {}

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            // Names the event by its numeric type, along with the receiver's class and object
            // name, since the stack is gone by the time this runs.
            const QString where =
                QStringLiteral("  in the event loop: event %1 delivered to %2 \"%3\"\n")
                    .arg(int(event->type()))
                    .arg(QString::fromUtf8(receiver->metaObject()->className()), receiver->objectName());
            end_with_current_exception(where);
        }
    }
};

int write_help_file()
{
    const QString name = _app_name + QStringLiteral("Help.html");
    const QByteArray text = help_file_text(_help_text, QStringLiteral(HOURWELL_HELP_HOME_PREFIX)).toUtf8();
    // Written to the current working folder under the application name.
    std::FILE *f = std::fopen(QFile::encodeName(name).constData(), "w");
    const bool ok = f && std::fwrite(text.constData(), 1, size_t(text.size()), f) == size_t(text.size());
    // Closing is attempted whenever the open succeeded, even after a failed write, so the FILE is
    // never left open.
    const bool closed = f && std::fclose(f) == 0;
    if (!ok || !closed) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", _app_name.toUtf8().constData(), name.toUtf8().constData(),
                     std::strerror(errno));
        return 1;
    }
    std::printf("%s written\n", name.toUtf8().constData());
    return 0;
}

QString executable_path(const char *argv0)
{
    // /proc/self/exe exists only where procfs is mounted. Elsewhere argv[0] is used as given, and
    // it may be a relative path or a bare name.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (self.exists())
        return self.canonicalFilePath();
    return QString::fromLocal8Bit(argv0);
}

int run_main_program(int argc, char **argv)
{
    main_program_step = "1, creating the application";
    HourwellApplication app(argc, argv);
    // Watches the read end of the pipe, so a byte written by the signal handler ends the program
    // from inside the event loop.
    QSocketNotifier user_break(user_break_pipe[0], QSocketNotifier::Read);
    QObject::connect(&user_break, &QSocketNotifier::activated, &app, [] { end_with_user_break(); });
    // A SIGINT that came before the notifier existed has already set the flag, so it is handled
    // here.
    check_user_break();

    main_program_step = "2-4, naming the application";
    QCoreApplication::setOrganizationName(_author);
    QCoreApplication::setOrganizationDomain(_domain);
    QCoreApplication::setApplicationName(_app_name);

    main_program_step = "5, constructing the main window";
    MainWindow mainWindow;
    main_program_step = "6-8, showing the main window";
    mainWindow.setFont(QFont());
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &mainWindow, &MainWindow::quit_app);
    mainWindow.showNormal();

    main_program_step = "9, first-run help";
    // The flag is cleared and saved at once, so the help appears only on the first run.
    if (mainWindow.show_first_help) {
        mainWindow.center_window(&mainWindow);
        mainWindow.help();
        mainWindow.show_first_help = false;
        mainWindow.write_settings();
    }
    main_program_step = "10, setting the widget style";
    QApplication::setStyle(QStringLiteral("Fusion"));
    check_user_break();

    main_program_step = "11, running the event loop";
    // The result of exec() is not used; the program always reports status 0 after the loop.
    QApplication::exec();
    return 0;
}

} // namespace

QString choose_desktop_locale()
{
    // For a preferred language such as "en-GB", the code first tries "en-GB" and then
    // "en_GB.UTF-8". If neither is accepted, it falls back to en_US.UTF-8.
    const QByteArray preferred = preferred_language().toUtf8();
    const char *chosen = nullptr;
    if (!preferred.isEmpty()) {
        chosen = std::setlocale(LC_ALL, preferred.constData());
        if (!chosen) {
            const QByteArray unix_name = QByteArray(preferred).replace('-', '_') + ".UTF-8";
            chosen = std::setlocale(LC_ALL, unix_name.constData());
        }
    }
    if (!chosen)
        chosen = std::setlocale(LC_ALL, "en_US.UTF-8");
    // Copied into a QByteArray because the string setlocale returns can be overwritten by the next
    // setlocale call. If every attempt failed, this is the locale that was already in effect.
    const QByteArray in_effect = std::setlocale(LC_ALL, nullptr);
    ::setenv("LANG", in_effect.constData(), 1);
    return QString::fromUtf8(in_effect);
}

int hourwell_main(int argc, char **argv)
{
    keep_large_allocations_mapped();
    // Installed first, so a break during start-up is recorded even before Qt exists.
    install_user_break_handler();
    // A working folder of "/" is taken as a desktop launch, which may come with no usable LANG.
    if (QDir::currentPath() == QStringLiteral("/"))
        choose_desktop_locale();
    // Runs before the MAKEHELP check because the help text needs the application name and the log
    // path.
    init_file_values(executable_path(argv[0]));
    check_user_break();

    if (argc > 1 && std::strcmp(argv[1], "MAKEHELP") == 0)
        return write_help_file();

    init_about_text();
    // Takes the locale from the environment, including any LANG just exported by
    // choose_desktop_locale.
    if (!std::setlocale(LC_ALL, "")) {
        std::fprintf(stderr, "%s: the locale named by the environment is not supported by this system\n",
                     _app_name.toUtf8().constData());
        return 1;
    }
    bool debug = false;
    std::vector<char *> args = qt_arguments(argc, argv, debug);
    set_debug_mode(debug);
    // One less than the vector's size, because of the null terminator that qt_arguments appends.
    int qt_argc = int(args.size()) - 1;
    check_user_break();

    try {
        return run_main_program(qt_argc, args.data());
    } catch (...) {
        // Catches failures outside the event loop. Examples are a throwing constructor, or
        // anything thrown after exec returns.
        end_with_current_exception(QString());
    }
}

} // namespace hourwell
