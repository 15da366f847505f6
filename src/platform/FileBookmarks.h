#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Remembers a file as bytes that can be stored in the settings: its path and the identity of the file
// there (device and inode), so that a later run can tell whether the same file is still in its place.
namespace FileBookmarks {

struct Resolved {
    QString path;
    // Another file now stands at the path; the bookmark should be made again.
    bool isStale;
};

// Nothing when the file cannot be examined.
std::optional<QByteArray> bookmarkData(const QString& path);
// Nothing when the data is not a bookmark or nothing is at its path any more.
std::optional<Resolved> resolve(const QByteArray& data);

} // namespace FileBookmarks
