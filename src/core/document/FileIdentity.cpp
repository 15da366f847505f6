/*
 * Builds FileIdentity values from stat results, of a path through lstat or of an open descriptor
 * through fstat, and compares two of them with the change time left out.
 */
#include "core/document/FileIdentity.h"

#include <sys/stat.h>

namespace {

qint64 nanoseconds(const struct timespec& time) {
    // Example: 2 s and 500 ns give 2'000'000'500; a qint64 holds about 292 years of nanoseconds.
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

bool FileIdentity::matchesExceptChangeTime(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modifiedNanoseconds == other.modifiedNanoseconds;
}

FileIdentity FileIdentity::of(const struct stat& status) {
    return {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
            nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

std::optional<FileIdentity> FileIdentity::at(const QByteArray& path) {
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 ? std::optional(of(status)) : std::nullopt;
}

std::optional<FileIdentity> FileIdentity::ofOpen(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 ? std::optional(of(status)) : std::nullopt;
}
