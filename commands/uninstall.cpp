// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#include "commands/uninstall.h"

#include "app/Hourwell.h"
#include "app/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>

namespace hourwell {

namespace {

// Whether anything stands at path, a dangling symbolic link included.
bool entry_exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool ask(QWidget *parent, const QString &text)
{
    return QMessageBox::question(parent, _app_name, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString quoted(const QString &s)
{
    return '"' + s + '"';
}

} // namespace

bool remove_recursively(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        const QFileInfoList entries =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries)
            remove_recursively(entry.filePath());
        QDir().rmdir(path);
    } else {
        QFile::remove(path);
    }
    return !entry_exists(path);
}

bool run_tool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start();
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString uninstall_question(const QString &sentence)
{
    return QStringLiteral("<span style=\"font-size: 14pt;\">\n") + QString(16, ' ') + sentence +
           QStringLiteral("</span>");
}

void MainWindow::about()
{
    QMessageBox::about(this, "About " + _app_name + " v" + _release, _about_text);
}

void MainWindow::show_uninstall()
{
    uninstall(QStringLiteral("/Applications"), QStringLiteral("trash"));
}

void MainWindow::uninstall(const QString &applications_dir, const QString &trash_tool)
{
    const QString bundle = applications_dir + '/' + _app_name + QStringLiteral(".app");
    const QString pref = settings->fileName();
    const QString _uninstall_text = uninstall_question("Do you want to remove " + _app_name + " from this computer?");
    const QString _prefs_text =
        uninstall_question("Do you want to send " + _app_name + "'s preferences file to the Trash?");

    if (ask(this, _uninstall_text)) {
        if (!QFileInfo::exists(bundle))
            show_error(_app_name + ".app was not found in " + applications_dir + '.');
        else if (!remove_recursively(bundle))
            show_error("Cannot remove file " + quoted(bundle) + '.');
    }
    if (!QFileInfo::exists(pref) || !ask(this, _prefs_text))
        return;
    if (run_tool(trash_tool, {pref, logfile}))
        writePreferences = false;
    else
        show_error("Cannot send files " + quoted(pref) + " and " + quoted(logfile) + " to the Trash.");
}

} // namespace hourwell
