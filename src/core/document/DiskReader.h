#pragma once

#include "core/document/FileIdentity.h"

#include <QByteArray>
#include <QString>
#include <functional>

// Whole-file reads of documents. Only a regular file of a size a task list can have is read: a pipe, a
// device or a socket could keep the reader waiting or never end, and a file of gigabytes is no task list.
namespace DiskReader {

// Task lists stay far below this; a larger file is refused rather than taken into memory, and a save
// that would pass it is refused.
inline constexpr qint64 largestFileSize = 16 * 1024 * 1024;

struct FileContents {
    QByteArray bytes;
    // The file the bytes came from, as it was while they were read: what another program saves at the
    // path afterwards, by a rename or in place, shows as a change of it.
    FileIdentity identity;
};

// The file's bytes, following symbolic links, with the identity of the open file they were read from,
// taken before and after the read: a file that changed while it was read is read again. Never waits for
// the other end of a pipe. Throws FileSystemError.
FileContents read(const QString& path);
QByteArray readRegularFile(const QString& path);

// Run after each read of a whole file, before its identity is taken again: tests put another program's
// write exactly there. None by default.
void setAfterReadHook(std::function<void()> hook);

} // namespace DiskReader
