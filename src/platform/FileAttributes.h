#pragma once

#include <QString>

// What the file system says about a path, without reading the file.
struct FileAttributes {
    // Which file, and which version of it: a write in place changes its size or modification time (to the
    // nanosecond), a replacement its inode.
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNanoseconds = 0;
        bool operator==(const Identity&) const = default;
    };

    bool isRegularFile;
    bool isReadable;
    bool isWritable;
    Identity identity;

    // Follows symbolic links. Throws FileSystemError when the path cannot be examined at all.
    static FileAttributes of(const QString& path);
};
