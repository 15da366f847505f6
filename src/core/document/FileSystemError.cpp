/*
 * Builds the user-facing sentence for a failed read or save from a shortened file name, a verb and
 * a reason. The factories choose the reason from an errno or from the size limit and record which
 * kind of failure it was. Callers can then test errorNumber or isTooLarge instead of parsing the
 * text.
 */
#include "core/document/FileSystemError.h"

#include "core/document/DiskReader.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace {

QString sentence(FileSystemError::Operation operation, const QString& path, const QString& reason) {
    const QString verb =
        operation == FileSystemError::Operation::read ? QStringLiteral("read") : QStringLiteral("saved");
    // Example: a read of /tmp/list.vesk failing with "No such file or directory" gives “list.vesk”
    // couldn’t be read. No such file or directory.
    return QStringLiteral("“%1” couldn’t be %2. %3.").arg(FileSystemError::displayName(path), verb, reason);
}

} // namespace

FileSystemError::FileSystemError(Operation operation, const QString& path, const QString& reason,
                                 int errorNumber)
    : UserFacingError(sentence(operation, path, reason)), m_errorNumber(errorNumber) {}

QString FileSystemError::displayName(const QString& path) {
    // An alert does not wrap a name: a long one keeps its beginning and its end.
    constexpr qsizetype longest = 80;
    const QString name = QFileInfo(path).fileName();
    if (name.size() <= longest)
        return name;
    // Example: a 100-character name keeps its first 40 and last 40 characters around one ellipsis,
    // 81 characters in all.
    return name.left(longest / 2) + u'…' + name.right(longest / 2);
}

FileSystemError FileSystemError::fromErrorNumber(Operation operation, const QString& path, int errorNumber) {
    // EISDIR gets its own wording; every other number takes the system's text.
    if (errorNumber == EISDIR)
        return FileSystemError(operation, path, QStringLiteral("It’s a folder, not a file"), errorNumber);
    // Files are only touched on the main thread, so strerror's shared buffer is safe here.
    return FileSystemError(operation, path, QString::fromLocal8Bit(std::strerror(errorNumber)), errorNumber);
}

FileSystemError FileSystemError::tooLarge(Operation operation, const QString& path) {
    const QString reason = operation == Operation::read
                               ? QStringLiteral("It’s larger than %1 MB, too large for a task list")
                               : QStringLiteral("It would be larger than %1 MB, too large for a task list");
    // The limit is shown in whole megabytes, the integer division rounding down.
    FileSystemError error(operation, path, reason.arg(DiskReader::largestFileSize / (1024 * 1024)));
    error.m_isTooLarge = true;
    return error;
}
