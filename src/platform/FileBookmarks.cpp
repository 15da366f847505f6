/*
 * Writes a file's absolute path together with the device and inode that stat gives for it. resolve
 * reads these back in the same order and compares them with whatever now stands at that path.
 */
#include "platform/FileBookmarks.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <sys/stat.h>

namespace FileBookmarks {

namespace {

constexpr quint32 magic = 0x56424b31; // "VBK1"

std::optional<struct stat> statusOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

} // namespace

std::optional<QByteArray> bookmarkData(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const auto status = statusOf(absolute);
    if (!status)
        return std::nullopt;
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << magic << absolute << quint64(status->st_dev) << quint64(status->st_ino);
    return data;
}

std::optional<Resolved> resolve(const QByteArray& data) {
    QDataStream stream(data);
    quint32 header = 0;
    QString path;
    quint64 device = 0, inode = 0;
    // Truncated data leaves the stream status not Ok; that case is rejected below along with a
    // wrong header or an empty path.
    stream >> header >> path >> device >> inode;
    if (stream.status() != QDataStream::Ok || header != magic || path.isEmpty())
        return std::nullopt;
    const auto status = statusOf(path);
    if (!status)
        return std::nullopt;
    // The bookmark is stale when either number differs, for example when a new file was put under
    // the same name.
    return Resolved{path, quint64(status->st_dev) != device || quint64(status->st_ino) != inode};
}

} // namespace FileBookmarks
