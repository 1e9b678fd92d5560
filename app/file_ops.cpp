// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// POSIX file helpers for the settings write; see file_ops.h.
#include "app/file_ops.h"

#include <QList>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/xattr.h>
#include <unistd.h>

namespace hourwell {

namespace {

// The kernel's limit on symlinks followed in one path lookup.
constexpr int _link_hops_limit = 40;
// Size of each pread buffer in read_all.
constexpr qsizetype _chunk_size = 64 * 1024;
// The name of the extended attribute that holds a file's access ACL.
constexpr char _access_list[] = "system.posix_acl_access";

QByteArray real_path(const QByteArray &path)
{
    // realpath allocates the result with malloc, hence std::free. The result is empty when any
    // part of the path is missing or cannot be resolved.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr), &std::free);
    return real ? QByteArray(real.get()) : QByteArray();
}

qint64 msecs_of(const timespec &t)
{
    // Truncates to whole milliseconds, so two times that differ by less than 1 ms compare equal.
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// Calls read first for the size it needs, then again with a buffer of that size, and again if the value grew
// meanwhile (ERANGE), as listxattr(2) and getxattr(2) ask.
std::optional<QByteArray> read_sized(const std::function<ssize_t(char *, size_t)> &read)
{
    for (;;) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0)
            return std::nullopt;
        // The second call may return fewer bytes than the first reported, so only got bytes are
        // kept.
        QByteArray value(size, '\0');
        const ssize_t got = read(value.data(), size_t(value.size()));
        if (got >= 0)
            return value.left(got);
        if (errno != ERANGE)
            return std::nullopt;
    }
}

// Copies every extended attribute of old_file that this process may set. The ACL must come along, and an ACL the
// new file inherited from its folder must go, so that a rewrite never widens who may use the file.
bool carry_attributes(const QByteArray &old_file, int fd)
{
    // llistxattr reads the old file's own attributes without following a final symlink. If listing
    // fails, the result is an empty list, so only the ACL removal at the end applies.
    const QByteArray names = read_sized([&](char *list, size_t size) {
                                 return ::llistxattr(old_file.constData(), list, size);
                             }).value_or(QByteArray());
    bool has_acl = false;
    // The names are separated by NULs and the list ends with one, so the empty last piece is
    // skipped.
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        const std::optional<QByteArray> value = read_sized(
            [&](char *data, size_t size) { return ::lgetxattr(old_file.constData(), name.constData(), data, size); });
        // A failure to copy any attribute other than the ACL is ignored.
        const bool set = value && ::fsetxattr(fd, name.constData(), value->constData(), size_t(value->size()), 0) == 0;
        if (name == _access_list) {
            if (!set)
                return false;
            has_acl = true;
        }
    }
    // When the old file had no ACL, any ACL the new file inherited is removed. ENODATA (none
    // present) and ENOTSUP (a file system without such attributes) both count as success.
    return has_acl || ::fremovexattr(fd, _access_list) == 0 || errno == ENODATA || errno == ENOTSUP;
}

// The old permission bits, or none wider: FAT gives every file the same mode and refuses fchmod(2).
bool take_permissions(int fd, mode_t old_mode)
{
    struct stat made = {};
    // Example: with an old mode of 0644 where fchmod fails and the disk reports 0600, 0600 & ~0644
    // is 0, so this succeeds. A disk reporting 0755 would fail, because that grants bits the old
    // file lacked.
    return ::fchmod(fd, old_mode & 07777) == 0 ||
           (::fstat(fd, &made) == 0 && (made.st_mode & 07777 & ~(old_mode & 07777)) == 0);
}

} // namespace

Descriptor::~Descriptor()
{
    // Closes only a descriptor that is still open; close() sets fd to -1 so it is never closed
    // twice.
    if (fd >= 0)
        ::close(fd);
}

bool Descriptor::close()
{
    const bool closed = ::close(fd) == 0;
    // Set to -1 even when close fails, because a descriptor must not be closed again after
    // close(2) returns.
    fd = -1;
    return closed;
}

bool write_all(int fd, const QByteArray &data)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write is treated as failure so the loop cannot spin forever.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool read_all(int fd, const std::function<bool(const char *, qsizetype)> &take)
{
    QByteArray chunk(_chunk_size, Qt::Uninitialized);
    for (off_t offset = 0;;) {
        // pread uses its own offset, so the descriptor's file position is left unchanged.
        const ssize_t n = ::pread(fd, chunk.data(), size_t(chunk.size()), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!take(chunk.constData(), n))
            return false;
        offset += n;
    }
}

bool copy_file(int folder, const QByteArray &from, const QByteArray &to)
{
    // O_NOFOLLOW makes the open fail if from is a symlink.
    const Descriptor in(::openat(folder, from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!in.valid())
        return false;
    // O_EXCL makes the open fail if anything already exists at to. The copy starts out with mode
    // 0600.
    Descriptor out(::openat(folder, to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    // A failed copy makes copied false, and out is still closed below.
    bool copied = out.valid() && read_all(in.get(), [&](const char *data, qsizetype size) {
                      return write_all(out.get(), QByteArray::fromRawData(data, size));
                  });
    // A failed close also counts as a failed copy, because written data may not have reached the
    // disk.
    if (out.valid() && !out.close())
        copied = false;
    if (!copied)
        ::unlinkat(folder, to.constData(), 0);
    return copied;
}

bool free_name(int folder, const QByteArray &name)
{
    struct stat there = {};
    // A missing name already counts as free; any other stat error fails.
    if (::fstatat(folder, name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    // AT_SYMLINK_NOFOLLOW looks at the link itself, so a symlink at name is removed while its
    // target is kept.
    return (S_ISREG(there.st_mode) || S_ISLNK(there.st_mode)) && ::unlinkat(folder, name.constData(), 0) == 0;
}

QByteArray folder_of(const QByteArray &file)
{
    const qsizetype slash = file.lastIndexOf('/');
    // "/a/b" gives "/a". "/etc" has its slash at index 0, so it gives "/".
    return slash > 0 ? file.left(slash) : QByteArray("/");
}

QByteArray name_in_folder(const QByteArray &file)
{
    // "/a/b" gives "b". A path with no slash is returned whole.
    return file.mid(file.lastIndexOf('/') + 1);
}

// Example: "/home/u/l" is a link to "../x", and x does not exist. Its real folder is "/home/u",
// and the link becomes "/home/u/../x". That fails realpath, but "/home/u/.." resolves to "/home".
// There, readlink of "/home/x" reports ENOENT, so the result is "/home/x".
QByteArray kernel_target(const QByteArray &path)
{
    QByteArray name = path;
    for (int hops = 0; hops < _link_hops_limit; ++hops) {
        const QByteArray real = real_path(name);
        if (!real.isEmpty())
            return real;
        const QByteArray folder = real_path(folder_of(name));
        if (folder.isEmpty())
            return {};
        // Avoids a double slash when the real folder is the root.
        const QByteArray file = (folder == "/" ? QByteArray() : folder) + '/' + name_in_folder(name);
        char link[PATH_MAX];
        const ssize_t length = ::readlink(file.constData(), link, sizeof link);
        if (length < 0)
            return errno == ENOENT ? file : QByteArray();
        // A link target that fills the whole buffer may have been cut short, so the walk gives up.
        if (length == ssize_t(sizeof link))
            return {};
        const QByteArray next(link, length);
        name = next.startsWith('/') ? next : folder + '/' + next;
    }
    return {};
}

void stamp_later_than(int fd, const struct stat &old)
{
    const qint64 old_msecs = msecs_of(old.st_mtim);
    struct stat now = {};
    // Step 0 only checks whether the fresh write already left a later mtime. Each later step is
    // tried only while the stored time is still not later. A disk that keeps two-second times may
    // round a +1 s stamp back to the old value, which is why +2 s follows.
    for (const qint64 step : {qint64(0), qint64(1), qint64(1000), qint64(2000)}) {
        const qint64 stamp = old_msecs + step;
        // The atime is passed too: fusefat ignores an mtime given alone.
        const timespec times[2] = {old.st_atim, {time_t(stamp / 1000), long(stamp % 1000) * 1'000'000}};
        if ((step > 0 && ::futimens(fd, times) != 0) || ::fstat(fd, &now) != 0 || msecs_of(now.st_mtim) > old_msecs)
            return;
    }
}

bool take_over(int fd, const QByteArray &old_file, const struct stat &old)
{
    // Changing the owner is tried only when it differs from this process, and its failure is
    // ignored.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
        (void)::fchown(fd, old.st_uid, old.st_gid);
    // && short-circuits, so no extended attributes are copied when the permission bits cannot be
    // made at least as narrow as before.
    return take_permissions(fd, old.st_mode) && carry_attributes(old_file, fd);
}

} // namespace hourwell
