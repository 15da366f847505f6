/*
 * Thin wrappers over POSIX calls that the writers use to put bytes on disk and make them durable;
 * folderOf gives the folder path that syncFolder then opens, syncs and closes.
 */
#include "core/document/FileDescriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace FileDescriptors {

bool sync(int descriptor) {
    return ::fsync(descriptor) == 0 || errno == EINVAL;
}

bool writeAll(int descriptor, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype remaining = bytes.size();
    while (remaining > 0) {
        const ssize_t written = ::write(descriptor, data, static_cast<size_t>(remaining));
        // An interrupted write is retried, and a short write moves the pointer past what was
        // written and loops for the rest.
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        data += written;
        remaining -= written;
    }
    return true;
}

bool syncFolder(const QByteArray& folder) {
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = sync(descriptor);
    // The descriptor is closed whether or not the sync worked, and a failed close fails the call
    // even after a good sync.
    return ::close(descriptor) == 0 && synced;
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    // Examples: "a/b" gives "a", "/b" gives "/", and "b" gives ".".
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

} // namespace FileDescriptors
