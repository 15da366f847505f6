/*
 * Times a durable file replace with bare system calls alone, so the figure holds only what the
 * disk and file system take.
 */
#include "RawSave.h"

#include <QFile>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

double rawSaveSeconds(const QString& folder, const QByteArray& bytes) {
    const QByteArray folderPath = QFile::encodeName(folder);
    const QByteArray temporary = folderPath + "/.raw.tmp";
    const QByteArray target = folderPath + "/Raw.vesk";
    const auto start = std::chrono::steady_clock::now();
    // O_TRUNC empties a temporary left by an earlier call, and mode 0600 keeps it to the owner.
    const int file = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0 || ::write(file, bytes.constData(), size_t(bytes.size())) != bytes.size() ||
        ::fsync(file) != 0)
        std::abort();
    ::close(file);
    // The rename replaces Raw.vesk in one step, and the folder sync after it makes that rename
    // last.
    if (::rename(temporary.constData(), target.constData()) != 0)
        std::abort();
    const int directory = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(directory);
    ::close(directory);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
