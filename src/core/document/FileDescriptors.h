#pragma once

#include <QByteArray>

// Small steps on open files and folders that the writers share. Each reports failure the POSIX way: false,
// with errno telling why.
namespace FileDescriptors {

// Filesystems and special files that cannot sync say so with EINVAL; there is nothing more to make durable.
bool sync(int descriptor);
// Writes all of the bytes from the descriptor's current offset, carrying on after interruptions.
bool writeAll(int descriptor, const QByteArray& bytes);
bool syncFolder(const QByteArray& folder);
QByteArray folderOf(const QByteArray& path);

} // namespace FileDescriptors
