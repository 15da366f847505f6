#pragma once

#include "core/document/FileIdentity.h"

#include <QString>

// What the file system says about a path, without reading the file.
struct FileAttributes {
    bool isRegularFile;
    bool isReadable;
    bool isWritable;
    FileIdentity identity;

    // Follows symbolic links. Throws FileSystemError when the path cannot be examined at all.
    static FileAttributes of(const QString& path);
};
