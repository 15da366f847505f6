#include "core/document/DiskWriter.h"

#include "core/document/FileChangedError.h"
#include "core/document/FileDescriptors.h"
#include "core/document/FileSystemError.h"
#include "core/document/RecoveryCopy.h"
#include "core/document/TakenOutFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace FileDescriptors;

namespace {

// The kernel's own limit on links followed while resolving one path.
constexpr int maximumLinkDepth = 40;

// A relative link target is relative to the folder holding the link.
std::optional<QByteArray> linkTarget(const QByteArray& link) {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    if (length < 0 || length == static_cast<ssize_t>(sizeof buffer))
        return std::nullopt;
    const QByteArray target(buffer, length);
    return target.startsWith('/') ? target : folderOf(link) + '/' + target;
}

// Where a chain of links at `path` ends; the path itself when it is no link. A dangling link ends at its
// missing target, which saving then creates.
std::optional<QByteArray> finalTarget(QByteArray path) {
    for (int depth = 0; depth <= maximumLinkDepth; ++depth) {
        struct stat status {};
        if (::lstat(path.constData(), &status) != 0)
            return errno == ENOENT ? std::optional(path) : std::nullopt;
        if (!S_ISLNK(status.st_mode))
            return path;
        const std::optional<QByteArray> next = linkTarget(path);
        if (!next)
            return std::nullopt;
        path = *next;
    }
    return std::nullopt;
}

// Temporary files are hidden, named by a new UUID in upper case. Only names of exactly this form are ever
// taken for leftovers of this writer.
QByteArray newTemporaryName() {
    return '.' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1() + ".tmp";
}

const QRegularExpression
    temporaryName(QStringLiteral("^\\.[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.tmp$"));

FileSystemError saveError(const QString& path, int errorNumber) {
    return FileSystemError::fromErrorNumber(FileSystemError::Operation::save, path, errorNumber);
}

// Gives the temporary copy the replaced file's owner, group and permission bits, as far as the user may:
// only the superuser gives a file away, yet a member of the file's group can still hand the copy to that
// group, which keeps a shared file shared. The owner goes first because changing it clears the set-ID bits.
// A file system that keeps no owners or permission bits, such as FAT through FUSE, answers ENOSYS: every
// file there shows the same, so the copy already shows what the file did.
bool takeOverOwnership(int descriptor, const struct stat& replaced) {
    const bool owned =
        ::fchown(descriptor, replaced.st_uid, replaced.st_gid) == 0 || errno == ENOSYS ||
        (errno == EPERM &&
         (::fchown(descriptor, static_cast<uid_t>(-1), replaced.st_gid) == 0 || errno == EPERM));
    return owned && (::fchmod(descriptor, replaced.st_mode & 07777) == 0 || errno == ENOSYS);
}

// Asks `read` for the size of what it gives, then reads it into a buffer of that size, again if it grew in
// between, as the extended-attribute calls need. None when reading fails, with errno telling why.
template <typename Read> std::optional<QByteArray> readSized(Read read) {
    for (;;) {
        const ssize_t size = read(nullptr, 0);
        if (size <= 0)
            return size == 0 ? std::optional(QByteArray()) : std::nullopt;
        QByteArray buffer(size, Qt::Uninitialized);
        const ssize_t length = read(buffer.data(), buffer.size());
        if (length >= 0)
            return buffer.left(length);
        if (errno != ERANGE)
            return std::nullopt;
    }
}

// Gives the temporary copy the replaced file's extended attributes: its access control list
// (system.posix_acl_access), its security label and what other programs noted on it. Set after the
// permission bits, which an access control list refines. An attribute the copy already has as it is, such
// as a label it inherited from the folder, is left alone, since setting some takes privileges.
bool takeOverExtendedAttributes(int descriptor, const QByteArray& replaced) {
    const std::optional<QByteArray> names =
        readSized([&](char* buffer, size_t size) { return ::listxattr(replaced.constData(), buffer, size); });
    if (!names)
        return errno == ENOTSUP;
    for (const QByteArray& name : names->split('\0')) {
        if (name.isEmpty())
            continue;
        const std::optional<QByteArray> value = readSized([&](char* buffer, size_t size) {
            return ::getxattr(replaced.constData(), name.constData(), buffer, size);
        });
        if (!value)
            return false;
        const std::optional<QByteArray> own = readSized([&](char* buffer, size_t size) {
            return ::fgetxattr(descriptor, name.constData(), buffer, size);
        });
        if (own != value &&
            ::fsetxattr(descriptor, name.constData(), value->constData(), value->size(), 0) != 0)
            return false;
    }
    return true;
}

std::optional<struct stat> statusAt(const QByteArray& path) {
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 ? std::optional(status) : std::nullopt;
}

void syncFolderOf(const QByteArray& target, const QByteArray& folder) {
    if (!syncFolder(folder))
        throw saveError(QFile::decodeName(target), errno);
}

bool renamedOver(const QByteArray& temporary, const QByteArray& target, const QByteArray& folder) {
    if (::rename(temporary.constData(), target.constData()) == 0) {
        syncFolderOf(target, folder);
        return true;
    }
    // A file may be writable where it cannot be renamed over: another user's file in a sticky folder, or a
    // file mounted on its own. It is then written in place, and a copy left here would only pile up.
    ::unlink(temporary.constData());
    return false;
}

// The temporary file is removed unless it holds another program's file, which a swap back that failed, or
// a save that landed between the two swaps, could leave there.
[[noreturn]] void changedMeanwhile(const QByteArray& temporary, const QByteArray& target,
                                   const FileIdentity& written) {
    const std::optional<FileIdentity> left = FileIdentity::at(temporary);
    if (left && left->device == written.device && left->inode == written.inode)
        ::unlink(temporary.constData());
    throw FileChangedError(QFile::decodeName(target));
}

// The file the swap took out is still the one last seen; the swap set its change time, so only the rest of
// its identity tells.
bool swappedOutIsLastSeen(const QByteArray& temporary, const FileIdentity& lastSeen) {
    const std::optional<FileIdentity> swapped = FileIdentity::at(temporary);
    return swapped && swapped->matchesExceptChangeTime(lastSeen);
}

[[noreturn]] void swapBack(const QByteArray& temporary, const QByteArray& target, const QByteArray& folder,
                           const FileIdentity& written) {
    ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE);
    syncFolder(folder);
    changedMeanwhile(temporary, target, written);
}

// Whether the file a second name holds is the one last seen. A file system that counts no links, as over
// SFTP, numbers each name on its own, so there only the size and the modification time tell.
bool holdsLastSeen(const std::optional<struct stat>& held, const FileIdentity& lastSeen, bool inodesTell) {
    if (!held)
        return false;
    FileIdentity identity = FileIdentity::of(*held);
    if (!inodesTell)
        identity.inode = lastSeen.inode;
    return identity.matchesExceptChangeTime(lastSeen);
}

// Another program's save landed in the file the rename took out, which `held` still names: it goes back in
// its place, unless yet another file took that place meanwhile, and then stays where it is.
[[noreturn]] void putBack(const QByteArray& held, const QByteArray& target, const QByteArray& folder,
                          const FileIdentity& written) {
    const std::optional<FileIdentity> standing = FileIdentity::at(target);
    if (standing && standing->matchesExceptChangeTime(written) &&
        ::rename(held.constData(), target.constData()) == 0)
        syncFolder(folder);
    throw FileChangedError(QFile::decodeName(target));
}

// Where the file system cannot swap, a second name given to the file just before the rename keeps what the
// rename took out, to be compared with the file last seen, also after the folder's sync as a swap's is, and
// put back when it is another program's. Only a save landing between the last check and the rename can
// still be lost.
// Where the file system cannot give a file a second name (FAT), the file is checked right before the
// rename instead.
bool renamedOverLastSeen(const QByteArray& temporary, const QByteArray& target, const QByteArray& folder,
                         const FileIdentity& lastSeen, const FileIdentity& written) {
    QByteArray held = folder + '/' + newTemporaryName();
    if (::link(target.constData(), held.constData()) != 0) {
        if (FileIdentity::at(target) != lastSeen)
            changedMeanwhile(temporary, target, written);
        return renamedOver(temporary, target, folder);
    }
    const std::optional<struct stat> linked = statusAt(held);
    const bool inodesTell = linked && linked->st_nlink > 1;
    const auto stillLastSeen = [&] { return holdsLastSeen(statusAt(held), lastSeen, inodesTell); };
    // Another program's rename over the file that came while the link was being made waited for the folder
    // and lands right after it. Renaming the second name waits its turn for the folder the same way, so the
    // check after it sees that save.
    const QByteArray moved = folder + '/' + newTemporaryName();
    if (::rename(held.constData(), moved.constData()) == 0)
        held = moved;
    if (!holdsLastSeen(linked, lastSeen, inodesTell) ||
        !holdsLastSeen(statusAt(target), lastSeen, inodesTell)) {
        ::unlink(held.constData());
        changedMeanwhile(temporary, target, written);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(held.constData());
        ::unlink(temporary.constData());
        return false;
    }
    if (!stillLastSeen())
        putBack(held, target, folder, written);
    if (!syncFolder(folder)) {
        const int error = errno;
        ::unlink(held.constData());
        throw saveError(QFile::decodeName(target), error);
    }
    if (!stillLastSeen())
        putBack(held, target, folder, written);
    ::unlink(held.constData());
    return true;
}

// Puts the temporary file in the file's place, durably. With the file last seen given, only that file is
// replaced: the two are swapped in one step and what the swap took out is checked, then swapped back when
// another program's save had landed meanwhile; where the file system cannot swap, the file is renamed over
// with a second name kept for it (see renamedOverLastSeen). False, with the temporary file removed, when the
// file cannot be replaced; throws FileChangedError when it was not the file last seen.
bool putInPlace(const QByteArray& temporary, const QByteArray& target, const QByteArray& folder,
                const std::optional<FileIdentity>& lastSeen, const FileIdentity& written,
                TakenOutFiles* takenOut) {
    if (!lastSeen)
        return renamedOver(temporary, target, folder);
    if (FileIdentity::at(target) != lastSeen)
        changedMeanwhile(temporary, target, written);
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) != 0) {
        if (errno == EINVAL || errno == ENOSYS)
            return renamedOverLastSeen(temporary, target, folder, *lastSeen, written);
        if (errno == ENOENT)
            changedMeanwhile(temporary, target, written);
        ::unlink(temporary.constData());
        return false;
    }
    if (!swappedOutIsLastSeen(temporary, *lastSeen))
        swapBack(temporary, target, folder, written);
    if (!syncFolder(folder)) {
        const int error = errno;
        ::unlink(temporary.constData());
        throw saveError(QFile::decodeName(target), error);
    }
    // A program that found the file just before the swap may empty and write it only now, as a shell's `>`
    // does once it has opened it: the folder's sync gives it that moment, and what it wrote is put back in
    // place rather than removed with the file taken out. One that still has the file open may write later:
    // the file is kept for it. Whether it is open is asked first, so that no write slips between the two.
    std::optional<TakenOutFile> stillOpen =
        takenOut ? TakenOutFile::whileOpenForWriting(temporary, target) : std::nullopt;
    if (!swappedOutIsLastSeen(temporary, *lastSeen))
        swapBack(temporary, target, folder, written);
    if (stillOpen)
        takenOut->keep(std::move(*stillOpen));
    else
        ::unlink(temporary.constData());
    return true;
}

// What a save left at `target`: the change time its rename gave the file, with the size and modification
// time it was written with, so that a write slipping in right after the rename still shows as a change.
// When another file already stands there, the identity as written tells it apart all the same.
FileIdentity identityLeft(const QByteArray& target, const FileIdentity& written) {
    std::optional<FileIdentity> left = FileIdentity::at(target);
    if (!left || left->device != written.device || left->inode != written.inode)
        return written;
    left->size = written.size;
    left->modifiedNanoseconds = written.modifiedNanoseconds;
    return *left;
}

// `replaced` is the status of the file being replaced, or null for a new file, which gets the usual
// umask-based permissions. A replaced file's temporary copy starts private so that it never shows more
// than the file did.
std::optional<FileIdentity> replaceWithTemporary(const QByteArray& target, const QByteArray& bytes,
                                                 const struct stat* replaced,
                                                 const std::optional<FileIdentity>& lastSeen,
                                                 TakenOutFiles* takenOut) {
    const QByteArray folder = folderOf(target);
    const QByteArray temporary = folder + '/' + newTemporaryName();
    const int descriptor =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replaced ? 0600 : 0666);
    if (descriptor < 0)
        return std::nullopt;
    if (replaced &&
        !(takeOverOwnership(descriptor, *replaced) && takeOverExtendedAttributes(descriptor, target))) {
        ::close(descriptor);
        ::unlink(temporary.constData());
        return std::nullopt;
    }
    const bool synced = writeAll(descriptor, bytes) && sync(descriptor);
    const std::optional<FileIdentity> written = synced ? FileIdentity::ofOpen(descriptor) : std::nullopt;
    const int writeError = errno;
    if (::close(descriptor) != 0 || !written) {
        const int error = written ? errno : writeError;
        ::unlink(temporary.constData());
        // The disk would not take the bytes (full, over quota, failing). Writing in place would most likely
        // fail the same way, so the file is left as it was.
        throw saveError(QFile::decodeName(target), error);
    }
    if (!putInPlace(temporary, target, folder, lastSeen, *written, takenOut))
        return std::nullopt;
    return identityLeft(target, *written);
}

struct Contents {
    QByteArray digest;
    off_t size = 0;
};

std::optional<Contents> contentsRead(int descriptor) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[65536];
    off_t size = 0;
    for (;;) {
        const ssize_t count = ::pread(descriptor, buffer, sizeof buffer, size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return Contents{hash.result(), size};
        hash.addData(QByteArrayView(buffer, count));
        size += count;
    }
}

// Read through a descriptor of its own on the same file: FAT through FUSE writes where the last read
// through a descriptor ended, whatever place the write is given, which would put the new text behind the
// old one.
std::optional<Contents> contentsOf(int descriptor) {
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(descriptor);
    const int reader = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (reader < 0)
        return std::nullopt;
    const std::optional<Contents> contents = contentsRead(reader);
    const int error = errno;
    ::close(reader);
    errno = error;
    return contents;
}

// Reserves the blocks for `size` bytes while the file keeps its length and text, so that the write cannot
// run out of room halfway. A file system that cannot reserve (FAT, many FUSE file systems) is written
// without: the C library's emulation would lengthen the file with zeros instead, and fails on some of them
// after doing so. Returns 0 or the error number.
int reserve(int descriptor, qsizetype size) {
    if (size == 0 || ::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, size) == 0 || errno == EOPNOTSUPP)
        return 0;
    return errno;
}

// Shortens the file to `size` when it is longer. FAT through FUSE refuses to cut a file to the length it
// already has.
bool cutTo(int descriptor, off_t size) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 &&
           (status.st_size <= size || ::ftruncate(descriptor, size) == 0);
}

// Once the new text is written and synced from the start, what is left of the old one is cut off. A write
// that fails before that leaves the file no longer than it was, so that what it got of the new text never
// adds a tail of its own to the old one.
bool writeFromStart(int descriptor, const QByteArray& bytes, off_t previousSize) {
    if (!(::lseek(descriptor, 0, SEEK_SET) == 0 && writeAll(descriptor, bytes) && sync(descriptor))) {
        const int error = errno;
        cutTo(descriptor, previousSize);
        errno = error;
        return false;
    }
    return cutTo(descriptor, bytes.size()) && sync(descriptor);
}

// The file is never shortened before the new text is on disk, and that text is kept in a recovery copy
// until then, so that a write cut short at any point leaves the old text or the new one whole: in the
// file, or in the copy while the file holds a mix of both.
void overwrite(int descriptor, const QString& path, const QByteArray& bytes,
               const std::optional<FileIdentity>& lastSeen) {
    const std::optional<Contents> previous = contentsOf(descriptor);
    if (!previous)
        throw saveError(path, errno);
    const RecoveryCopy copy(path);
    if (const int error = copy.keep(previous->digest, bytes)) {
        copy.discard();
        throw FileSystemError(FileSystemError::Operation::save, path,
                              QStringLiteral("Its recovery copy couldn’t be written in %1: %2")
                                  .arg(QDir::toNativeSeparators(RecoveryCopy::folder()),
                                       QString::fromLocal8Bit(std::strerror(error))),
                              error);
    }
    if (lastSeen && FileIdentity::ofOpen(descriptor) != lastSeen) {
        copy.discard();
        throw FileChangedError(path);
    }
    if (const int error = reserve(descriptor, bytes.size())) {
        copy.discard();
        throw saveError(path, error);
    }
    // From here on the copy may hold the only whole text, so a failure leaves it for the next open.
    if (!writeFromStart(descriptor, bytes, previous->size))
        throw saveError(path, errno);
    copy.discard();
}

} // namespace

namespace DiskWriter {

std::optional<FileIdentity> replaceAtomically(const QString& path, const QByteArray& bytes,
                                              const std::optional<FileIdentity>& lastSeen,
                                              TakenOutFiles* takenOut) {
    const std::optional<QByteArray> target = finalTarget(QFile::encodeName(path));
    if (!target)
        return std::nullopt;
    struct stat status {};
    if (::stat(target->constData(), &status) != 0) {
        if (errno != ENOENT)
            return std::nullopt;
        if (lastSeen)
            throw FileChangedError(path);
        return replaceWithTemporary(*target, bytes, nullptr, std::nullopt, nullptr);
    }
    // Renaming over a folder or a device would fail or do harm; the direct write reports those properly. A
    // file with other links would leave them holding the old text.
    if (!S_ISREG(status.st_mode) || status.st_nlink > 1)
        return std::nullopt;
    return replaceWithTemporary(*target, bytes, &status, lastSeen, takenOut);
}

QStringList leftoverTemporaries(const QString& path) {
    const std::optional<QByteArray> target = finalTarget(QFile::encodeName(path));
    if (!target)
        return {};
    const QDir folder(QFile::decodeName(folderOf(*target)));
    QStringList found;
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (temporaryName.match(entry.fileName()).hasMatch())
            found.append(entry.filePath());
    }
    return found;
}

FileIdentity writeInPlace(const QString& path, const QByteArray& bytes,
                          const std::optional<FileIdentity>& lastSeen) {
    // Without blocking, a pipe or device at the path opens at once and is refused below instead of hanging.
    // The file last seen is never made again once another program took it away.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(),
               O_RDWR | (lastSeen ? 0 : O_CREAT) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (descriptor < 0 && lastSeen && errno == ENOENT)
        throw FileChangedError(path);
    if (descriptor < 0)
        throw saveError(path, errno);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        throw FileSystemError(FileSystemError::Operation::save, path,
                              QStringLiteral("It isn’t a regular file"));
    }
    try {
        overwrite(descriptor, path, bytes, lastSeen);
    } catch (...) {
        ::close(descriptor);
        throw;
    }
    const std::optional<FileIdentity> written = FileIdentity::ofOpen(descriptor);
    if (::close(descriptor) != 0 || !written)
        throw saveError(path, errno);
    return *written;
}

} // namespace DiskWriter
