#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

struct stat;

// Which file stands at a path, and which version of it. A write in place changes its size or modification
// time, a replacement its inode. Any program may put the size and the modification time back (futimens);
// the change time it cannot, since the kernel sets it at every change of the file's data or attributes.
// Times are in nanoseconds.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 changedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
    // The same file with the same size and modification time: all that is left to compare once a rename,
    // which sets the change time, has moved it.
    bool matchesExceptChangeTime(const FileIdentity& other) const;

    static FileIdentity of(const struct stat& status);
    // The file at the path itself, a symbolic link not followed; none when nothing can be found there.
    static std::optional<FileIdentity> at(const QByteArray& path);
    static std::optional<FileIdentity> ofOpen(int descriptor);
};
