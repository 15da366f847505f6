#pragma once

#include "core/document/FileIdentity.h"

#include <QString>

// What the file system says about a path, without reading the file.
struct FileAttributes {
    // What keeps the file from being written.
    enum class WriteRefusal { none, permission, readOnlyFileSystem, immutable };

    bool isRegularFile;
    bool isReadable;
    WriteRefusal writeRefusal;
    FileIdentity identity;

    bool isWritable() const { return writeRefusal == WriteRefusal::none; }

    // Follows symbolic links. Throws FileSystemError when the path cannot be examined at all.
    static FileAttributes of(const QString& path);
};
