#include "platform/FileAttributes.h"

#include "core/document/FileSystemError.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The superuser passes every access check; a file that nobody may write still counts as read-only, as its
// owner meant it to. Neither a read-only file system nor an immutable file lets even the superuser write.
FileAttributes::WriteRefusal writeRefusalOf(const QByteArray& path, const struct stat& status) {
    using WriteRefusal = FileAttributes::WriteRefusal;
    if (::access(path.constData(), W_OK) != 0) {
        if (errno == EROFS)
            return WriteRefusal::readOnlyFileSystem;
        return errno == EPERM ? WriteRefusal::immutable : WriteRefusal::permission;
    }
    const bool hasWriteBit = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return hasWriteBit ? WriteRefusal::none : WriteRefusal::permission;
}

} // namespace

FileAttributes FileAttributes::of(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    if (::stat(encoded.constData(), &status) != 0)
        throw FileSystemError::fromErrorNumber(FileSystemError::Operation::read, path, errno);
    return {S_ISREG(status.st_mode), ::access(encoded.constData(), R_OK) == 0,
            writeRefusalOf(encoded, status), FileIdentity::of(status)};
}
