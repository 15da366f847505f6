#include "core/document/DiskReader.h"

#include "core/document/FileSystemError.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Operation = FileSystemError::Operation;

// Closes the file however the read ends.
class OpenFile {
public:
    explicit OpenFile(int descriptor) : m_descriptor(descriptor) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() { ::close(m_descriptor); }
    int descriptor() const { return m_descriptor; }

private:
    int m_descriptor;
};

void requireRegularFile(const struct stat& status, const QString& path) {
    if (S_ISDIR(status.st_mode))
        throw FileSystemError::fromErrorNumber(Operation::read, path, EISDIR);
    if (!S_ISREG(status.st_mode))
        throw FileSystemError(Operation::read, path, QStringLiteral("It isn’t a regular file"));
    if (status.st_size > DiskReader::largestFileSize)
        throw FileSystemError::tooLarge(Operation::read, path);
}

// Devices are refused before they are opened, since opening one can do something of its own. What was
// opened is checked again: the path may have changed in between. Without blocking, a pipe opens at once
// instead of waiting for a writer.
int openRegularFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) == 0)
        requireRegularFile(status, path);
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        throw FileSystemError::fromErrorNumber(Operation::read, path, errno);
    return descriptor;
}

// A file written to all the time is no task list; past this many reads the identity from before the last
// one is given, older than the bytes, so that the next look at the file sees a change and reads it again.
constexpr int mostReads = 4;

std::function<void()>& afterReadHook() {
    static std::function<void()> hook;
    return hook;
}

struct stat statusOf(int descriptor, const QString& path) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        throw FileSystemError::fromErrorNumber(Operation::read, path, errno);
    requireRegularFile(status, path);
    return status;
}

// Reads from the start to the end, which lies beyond the size looked at when the file grew since; one byte
// past the limit is enough to refuse it.
QByteArray readToEnd(int descriptor, qint64 expectedSize, const QString& path) {
    QByteArray bytes(qsizetype(expectedSize) + 1, Qt::Uninitialized);
    qsizetype length = 0;
    for (;;) {
        if (length == bytes.size()) {
            if (length > DiskReader::largestFileSize)
                throw FileSystemError::tooLarge(Operation::read, path);
            bytes.resize(std::min<qsizetype>(2 * length, DiskReader::largestFileSize + 1));
        }
        const ssize_t count =
            ::pread(descriptor, bytes.data() + length, size_t(bytes.size() - length), off_t(length));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw FileSystemError::fromErrorNumber(Operation::read, path, errno);
        if (count == 0)
            break;
        length += count;
    }
    bytes.truncate(length);
    return bytes;
}

} // namespace

namespace DiskReader {

FileContents read(const QString& path) {
    const OpenFile file(openRegularFile(path));
    FileIdentity before = FileIdentity::of(statusOf(file.descriptor(), path));
    for (int reads = 1;; ++reads) {
        QByteArray bytes = readToEnd(file.descriptor(), before.size, path);
        if (afterReadHook())
            afterReadHook()();
        const FileIdentity after = FileIdentity::of(statusOf(file.descriptor(), path));
        if (after == before || reads == mostReads)
            return {std::move(bytes), before};
        before = after;
    }
}

QByteArray readRegularFile(const QString& path) {
    return read(path).bytes;
}

void setAfterReadHook(std::function<void()> hook) {
    afterReadHook() = std::move(hook);
}

} // namespace DiskReader
