#include "core/document/TakenOutFile.h"

#include "core/document/FileDescriptors.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

bool isSameFile(const std::optional<FileIdentity>& file, const FileIdentity& other) {
    return file && file->device == other.device && file->inode == other.inode;
}

// The kernel refuses a read lease exactly while some program has the file open for writing; it is given
// back at once. A program opening the file for writing in that moment would break the lease, and the signal
// telling so is one that nobody here listens for and that ends no process, unlike the default SIGIO. None
// when no lease can be had at all.
std::optional<bool> isOpenForWriting(int descriptor) {
    if (::fcntl(descriptor, F_SETSIG, SIGURG) != 0)
        return std::nullopt;
    if (::fcntl(descriptor, F_SETLEASE, F_RDLCK) != 0)
        return errno == EAGAIN ? std::optional(true) : std::nullopt;
    ::fcntl(descriptor, F_SETLEASE, F_UNLCK);
    return false;
}

} // namespace

std::optional<TakenOutFile> TakenOutFile::whileOpenForWriting(const QByteArray& hidden,
                                                              const QByteArray& target) {
    const int descriptor = ::open(hidden.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0)
        return std::nullopt;
    const std::optional<FileIdentity> swappedOut = FileIdentity::ofOpen(descriptor);
    if (!swappedOut || isOpenForWriting(descriptor) != true) {
        ::close(descriptor);
        return std::nullopt;
    }
    return TakenOutFile(descriptor, hidden, target, *swappedOut);
}

TakenOutFile::TakenOutFile(int descriptor, QByteArray hidden, QByteArray target, FileIdentity swappedOut)
    : m_descriptor(descriptor), m_hidden(std::move(hidden)), m_target(std::move(target)),
      m_swappedOut(swappedOut), m_lastLook(swappedOut) {}

TakenOutFile::TakenOutFile(TakenOutFile&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_hidden(std::move(other.m_hidden)),
      m_target(std::move(other.m_target)), m_swappedOut(other.m_swappedOut), m_lastLook(other.m_lastLook) {}

TakenOutFile& TakenOutFile::operator=(TakenOutFile&& other) noexcept {
    std::swap(m_descriptor, other.m_descriptor);
    std::swap(m_hidden, other.m_hidden);
    std::swap(m_target, other.m_target);
    std::swap(m_swappedOut, other.m_swappedOut);
    std::swap(m_lastLook, other.m_lastLook);
    return *this;
}

TakenOutFile::~TakenOutFile() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

// A write is put back once its writer has closed the file, or has stopped changing it since the last look.
TakenOutFile::Look TakenOutFile::look(const FileIdentity& standing) {
    const std::optional<bool> writing = isOpenForWriting(m_descriptor);
    const std::optional<FileIdentity> now = FileIdentity::ofOpen(m_descriptor);
    if (!now)
        return Look::leftAside;
    if (*now == m_swappedOut) {
        if (writing == true)
            return Look::kept;
        if (isSameFile(FileIdentity::at(m_hidden), m_swappedOut))
            ::unlink(m_hidden.constData());
        return Look::removed;
    }
    const bool settled = writing != true || *now == m_lastLook;
    m_lastLook = *now;
    return settled ? putBack(standing) : Look::kept;
}

// The two files trade places in one step, so the writer, should it still write, writes into the list.
TakenOutFile::Look TakenOutFile::putBack(const FileIdentity& standing) {
    if (FileIdentity::at(m_target) != standing || !isSameFile(FileIdentity::at(m_hidden), m_swappedOut) ||
        ::renameat2(AT_FDCWD, m_hidden.constData(), AT_FDCWD, m_target.constData(), RENAME_EXCHANGE) != 0)
        return Look::leftAside;
    FileDescriptors::syncFolder(FileDescriptors::folderOf(m_target));
    // The list holds the text of the file now aside, which the last save wrote.
    if (isSameFile(FileIdentity::at(m_hidden), standing))
        ::unlink(m_hidden.constData());
    return Look::putBack;
}

bool TakenOutFiles::putBackWhatWasWritten(const FileIdentity& standing) {
    bool putBack = false;
    std::erase_if(m_files, [&](TakenOutFile& file) {
        const TakenOutFile::Look look = file.look(standing);
        putBack = putBack || look == TakenOutFile::Look::putBack;
        return look != TakenOutFile::Look::kept;
    });
    return putBack;
}
