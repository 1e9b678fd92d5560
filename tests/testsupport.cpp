// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#include "tests/testsupport.h"

#include "app/Hourwell.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <memory>

namespace hourwell::test {

namespace {
int exit_status = -1;

void record_exit(int status)
{
    exit_status = status;
}
} // namespace

Sandbox::Sandbox()
{
    const QString home = dir.path();
    QDir(home).mkpath(".config");
    QDir(home).mkpath(".local/share");
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + "/.cache").toLocal8Bit());
    QDir(home).mkpath("runtime");
    QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (home + "/runtime").toLocal8Bit());
    QDir::setCurrent(home);
}

QString use_fresh_store(const QString &name)
{
    QCoreApplication::setApplicationName(QStringLiteral("Hourwell-") + name);
    QSettings store;
    store.clear();
    store.sync();
    QFile::remove(store.fileName());
    return store.fileName();
}

QString Sandbox::config_file() const
{
    return QSettings().fileName();
}

QProcessEnvironment child_environment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_RUNTIME_DIR", qEnvironmentVariable("XDG_RUNTIME_DIR"));
    env.remove("LC_ALL");
    env.insert("LANG", "C.UTF-8");
    return env;
}

QString child_settings_file(const QString &home)
{
    return home + "/.config/" + _author + '/' + _app_name + ".conf";
}

QString binary_path()
{
    return qEnvironmentVariable("HOURWELL_BINARY");
}

QString xdotool(const QStringList &arguments, int timeout_ms)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        p.waitForFinished();
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString wait_for_window(const QString &name, int timeout_ms)
{
    QDeadlineTimer deadline(timeout_ms);
    const QString pattern = '^' + QRegularExpression::escape(name) + '$';
    do {
        const QString ids = xdotool({"search", "--onlyvisible", "--name", pattern});
        if (!ids.isEmpty())
            return ids.split('\n').first();
        QTest::qWait(50);
    } while (!deadline.hasExpired());
    return {};
}

bool wait_for_no_window(const QString &name, int timeout_ms)
{
    QDeadlineTimer deadline(timeout_ms);
    const QString pattern = '^' + QRegularExpression::escape(name) + '$';
    do {
        if (xdotool({"search", "--onlyvisible", "--name", pattern}).isEmpty())
            return true;
        QTest::qWait(50);
    } while (!deadline.hasExpired());
    return false;
}

void press_keys(const QString &window_id, const QStringList &keys)
{
    xdotool({"windowfocus", "--sync", window_id});
    for (const QString &key : keys) {
        xdotool({"key", "--clearmodifiers", key});
        QTest::qWait(60); // let the program take each key before the next
    }
}

QString screenshot(const QString &name)
{
    const QString dir = qEnvironmentVariable("HOURWELL_SCREENSHOTS", QDir::tempPath());
    QDir().mkpath(dir);
    const QString path = dir + '/' + name + ".png";
    QProcess::execute(QStringLiteral("import"), {"-window", "root", path});
    return path;
}

void prepare_application(const char *argv0)
{
    init_file_values(QString::fromLocal8Bit(argv0));
    init_about_text();
    QCoreApplication::setOrganizationName(_author);
    QCoreApplication::setOrganizationDomain(_domain);
    QCoreApplication::setApplicationName(_app_name);
    set_exit_function(record_exit);
}

int recorded_exit_status()
{
    return exit_status;
}
void reset_recorded_exit_status()
{
    exit_status = -1;
}

void when_modal(std::function<void(QWidget *)> act, int timeout_ms)
{
    auto *poll = new QTimer(qApp);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, started, timeout_ms] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            poll->deleteLater();
            poll->stop();
            act(modal);
        } else if (started->elapsed() > timeout_ms) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

void answer_message_box(int button, QString *text, int timeout_ms)
{
    when_modal(
        [button, text](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                if (text)
                    *text = box->text();
                if (QAbstractButton *b = box->button(QMessageBox::StandardButton(button)))
                    b->click();
                else
                    box->reject();
            } else {
                w->close();
            }
        },
        timeout_ms);
}

} // namespace hourwell::test
