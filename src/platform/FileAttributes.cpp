#include "platform/FileAttributes.h"

#include "core/document/FileSystemError.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

FileAttributes FileAttributes::of(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    if (::stat(encoded.constData(), &status) != 0)
        throw FileSystemError::fromErrorNumber(FileSystemError::Operation::read, path, errno);
    // The superuser passes every access check; a file that nobody may write still counts as read-only, as
    // its owner meant it to.
    const bool hasWriteBit = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return {S_ISREG(status.st_mode), ::access(encoded.constData(), R_OK) == 0,
            hasWriteBit && ::access(encoded.constData(), W_OK) == 0, FileIdentity::of(status)};
}
