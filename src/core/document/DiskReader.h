#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads of documents. Only a regular file of a size a task list can have is read: a pipe, a
// device or a socket could keep the reader waiting or never end, and a file of gigabytes is no task list.
namespace DiskReader {

// Task lists stay far below this; a larger file is refused rather than taken into memory, and a save
// that would pass it is refused.
inline constexpr qint64 largestFileSize = 16 * 1024 * 1024;

// The file's bytes, following symbolic links. Never waits for the other end of a pipe. Throws
// FileSystemError.
QByteArray readRegularFile(const QString& path);

} // namespace DiskReader
