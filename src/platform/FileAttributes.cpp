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
    const Identity identity{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                            qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
    return {S_ISREG(status.st_mode), ::access(encoded.constData(), R_OK) == 0,
            hasWriteBit && ::access(encoded.constData(), W_OK) == 0, identity};
}
