#include "core/document/DiskWriter.h"

#include "core/document/FileSystemError.h"

#include <QFile>
#include <QUuid>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kernel's own limit on links followed while resolving one path.
constexpr int maximumLinkDepth = 40;

// Filesystems and special files that cannot sync say so with EINVAL; there is nothing more to make durable.
bool sync(int descriptor) {
    return ::fsync(descriptor) == 0 || errno == EINVAL;
}

bool writeAll(int descriptor, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype remaining = bytes.size();
    while (remaining > 0) {
        const ssize_t written = ::write(descriptor, data, static_cast<size_t>(remaining));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        data += written;
        remaining -= written;
    }
    return true;
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// A relative link target is relative to the folder holding the link.
std::optional<QByteArray> linkTarget(const QByteArray& link) {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    if (length < 0 || length == static_cast<ssize_t>(sizeof buffer))
        return std::nullopt;
    const QByteArray target(buffer, length);
    return target.startsWith('/') ? target : folderOf(link) + '/' + target;
}

// Where a chain of links at `path` ends; the path itself when it is no link. A dangling link ends at its
// missing target, which saving then creates.
std::optional<QByteArray> finalTarget(QByteArray path) {
    for (int depth = 0; depth <= maximumLinkDepth; ++depth) {
        struct stat status {};
        if (::lstat(path.constData(), &status) != 0)
            return errno == ENOENT ? std::optional(path) : std::nullopt;
        if (!S_ISLNK(status.st_mode))
            return path;
        const std::optional<QByteArray> next = linkTarget(path);
        if (!next)
            return std::nullopt;
        path = *next;
    }
    return std::nullopt;
}

bool syncFolder(const QByteArray& folder) {
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = sync(descriptor);
    return ::close(descriptor) == 0 && synced;
}

// Gives the temporary copy the replaced file's owner, group and permission bits, as far as the user may:
// only the superuser gives a file away, yet a member of the file's group can still hand the copy to that
// group, which keeps a shared file shared. The owner goes first because changing it clears the set-ID bits.
bool takeOverOwnership(int descriptor, const struct stat& replaced) {
    const bool owned =
        ::fchown(descriptor, replaced.st_uid, replaced.st_gid) == 0 ||
        (errno == EPERM &&
         (::fchown(descriptor, static_cast<uid_t>(-1), replaced.st_gid) == 0 || errno == EPERM));
    return owned && ::fchmod(descriptor, replaced.st_mode & 07777) == 0;
}

// `replaced` is the status of the file being replaced, or null for a new file, which gets the usual
// umask-based permissions. A replaced file's temporary copy starts private so that it never shows more
// than the file did.
bool replaceWithTemporary(const QByteArray& target, const QByteArray& bytes, const struct stat* replaced) {
    const QByteArray folder = folderOf(target);
    const QByteArray temporary =
        folder + "/." + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1() + ".tmp";
    const int descriptor =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replaced ? 0600 : 0666);
    if (descriptor < 0)
        return false;
    if (replaced && !takeOverOwnership(descriptor, *replaced)) {
        ::close(descriptor);
        ::unlink(temporary.constData());
        return false;
    }
    const bool written = writeAll(descriptor, bytes) && sync(descriptor);
    const int writeError = errno;
    if (::close(descriptor) != 0 || !written) {
        const int error = written ? errno : writeError;
        ::unlink(temporary.constData());
        // The disk would not take the bytes (full, over quota, failing). Writing in place would first
        // truncate the file and then most likely fail the same way, so the file is left as it was.
        throw FileSystemError::fromErrorNumber(FileSystemError::Operation::save, QFile::decodeName(target),
                                               error);
    }
    // When the rename fails the temporary file holds the newest text, so it is left for the user.
    return ::rename(temporary.constData(), target.constData()) == 0 && syncFolder(folder);
}

} // namespace

namespace DiskWriter {

bool replaceAtomically(const QString& path, const QByteArray& bytes) {
    const std::optional<QByteArray> target = finalTarget(QFile::encodeName(path));
    if (!target)
        return false;
    struct stat status {};
    if (::stat(target->constData(), &status) != 0)
        return errno == ENOENT && replaceWithTemporary(*target, bytes, nullptr);
    // Renaming over a folder or a device would fail or do harm; the direct write reports those properly.
    if (!S_ISREG(status.st_mode))
        return false;
    return replaceWithTemporary(*target, bytes, &status);
}

void writeInPlace(const QString& path, const QByteArray& bytes) {
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0)
        throw FileSystemError::fromErrorNumber(FileSystemError::Operation::save, path, errno);
    int error = 0;
    if (!writeAll(descriptor, bytes) || !sync(descriptor))
        error = errno;
    if (::close(descriptor) != 0 && error == 0)
        error = errno;
    if (error != 0)
        throw FileSystemError::fromErrorNumber(FileSystemError::Operation::save, path, error);
}

} // namespace DiskWriter
