// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
#pragma once

// POSIX file helpers for the settings write: an owning file descriptor, whole reads and writes that never map a
// file, a copy, the symlink walk the kernel does for a path, and carrying a file's owner, mode, ACL, extended
// attributes and mtime over to the file that replaces it.

#include <QByteArray>
#include <QtGlobal>
#include <functional>
#include <sys/stat.h>

namespace hourwell {

// An open file or folder descriptor, closed by the destructor.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : fd(fd) {}
    ~Descriptor();
    Q_DISABLE_COPY_MOVE(Descriptor)

    bool valid() const { return fd >= 0; }
    int get() const { return fd; }
    // Closes it; false when close(2) reports that written data did not reach the file.
    bool close();

private:
    int fd;
};

// Writes all of data, going on after a short write or EINTR; false on any other error (ENOSPC, EIO).
bool write_all(int fd, const QByteArray &data);

// Reads the file fd refers to from offset 0 to its end with pread(2), handing each chunk to take; false on a read
// error or when take returns false. A file that another process truncates meanwhile ends the read early; it never
// raises SIGBUS as a mapped file would.
bool read_all(int fd, const std::function<bool(const char *data, qsizetype size)> &take);

// Copies the regular file from to a new file to in the folder; on failure nothing is left at to.
bool copy_file(int folder, const QByteArray &from, const QByteArray &to);

// Makes name in the folder free: removes a regular file or symlink there, and fails where anything else (another
// program's folder or pipe) stands at it.
bool free_name(int folder, const QByteArray &name);

// The folder part and the last component of an absolute path.
QByteArray folder_of(const QByteArray &file);
QByteArray name_in_folder(const QByteArray &file);

// The file that open(2) reaches through an absolute path: each symlink is resolved from the real folder it lies in,
// as the kernel does, so ".." in a link target works as it does there. For a name that does not exist yet, its real
// folder and that name. Empty when a folder is missing or the links nest deeper than the kernel allows.
QByteArray kernel_target(const QByteArray &path);

// Sets the mtime of the file fd refers to later than old's, in steps of 1 ms, 1 s and 2 s for disks that keep
// times to the second or, as FAT does, to two seconds. Qt takes a settings file of unchanged size and mtime as
// unchanged. Where no step helps, the file keeps its time.
void stamp_later_than(int fd, const struct stat &old);

// Gives the file fd refers to the owner (where this process may, as root may), permission bits, ACL and extended
// attributes of old_file, described by old. False where the mode or the ACL cannot be carried over and the new
// file would be open to more users than the old one.
bool take_over(int fd, const QByteArray &old_file, const struct stat &old);

} // namespace hourwell
