// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The uninstall and About commands, and the recursive removal that never follows a symlink.

#include "commands/uninstall.h"

#include "app/Hourwell.h"
#include "app/MainWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hourwell {

namespace {

// Whether anything exists at path, a dangling symlink included.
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

RemovalHook removal_hook;

// Removes an emptied folder by name in the folder dir_fd. If a symlink has replaced it meanwhile, the symlink is
// unlinked, never followed.
void remove_folder_entry(int dir_fd, const char *name)
{
    if (::unlinkat(dir_fd, name, AT_REMOVEDIR) != 0 && errno == ENOTDIR)
        ::unlinkat(dir_fd, name, 0);
}

// The names in the folder, without "." and "..", sorted so that the walk takes them in the same order on every
// file system.
std::vector<std::string> entry_names(DIR *dir)
{
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void remove_entries(int fd, const QString &path);

// Removes the entry name in the folder dir_fd; path is only for the hook. Every step works on the parent's file
// descriptor (fstatat, openat, unlinkat) and never resolves a path again, so a folder replaced by a symlink during
// the walk cannot lead it outside the tree.
void remove_entry(int dir_fd, const char *name, const QString &path)
{
    struct stat st = {};
    if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
        if (removal_hook)
            removal_hook(path);
        const int child = ::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0) {
            remove_entries(child, path);
            remove_folder_entry(dir_fd, name);
            return;
        }
    }
    // Anything else is unlinked, a symlink in a folder's place included; a folder that cannot be opened is removed
    // only when it is empty.
    if (::unlinkat(dir_fd, name, 0) != 0 && errno == EISDIR)
        ::unlinkat(dir_fd, name, AT_REMOVEDIR);
}

// Empties the open folder fd, at path, and closes fd.
void remove_entries(int fd, const QString &path)
{
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    for (const std::string &name : entry_names(dir))
        remove_entry(::dirfd(dir), name.c_str(), path + '/' + QFile::decodeName(name.c_str()));
    ::closedir(dir);
}

} // namespace

void set_removal_hook(RemovalHook hook)
{
    removal_hook = std::move(hook);
}

bool remove_recursively(const QString &path)
{
    // Remove the last name from its parent folder without a trailing "/": with one, the kernel follows a symlink to
    // a folder despite AT_SYMLINK_NOFOLLOW.
    QString name = path;
    while (name.size() > 1 && name.endsWith('/'))
        name.chop(1);
    const QFileInfo entry(name);
    const int parent = ::open(QFile::encodeName(entry.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent >= 0) {
        remove_entry(parent, QFile::encodeName(entry.fileName()).constData(), name);
        ::close(parent);
    }
    return !entry_exists(name);
}

QStringList existing_absolute_paths(const QStringList &paths)
{
    QStringList existing;
    for (const QString &path : paths)
        if (entry_exists(path))
            existing << QFileInfo(path).absoluteFilePath();
    return existing;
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
    if (run_tool(trash_tool, existing_absolute_paths({pref, logfile})))
        writePreferences = false;
    else
        show_error("Cannot send files " + quoted(pref) + " and " + quoted(logfile) + " to the Trash.");
}

} // namespace hourwell
