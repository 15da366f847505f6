#pragma once

#include "core/UserFacingError.h"

#include <cerrno>

// A file that could not be read or written, told in a sentence that names the file and the reason.
class FileSystemError : public UserFacingError {
public:
    enum class Operation { read, save };

    // `reason` is one sentence without its final full stop, such as the system's text for an error.
    FileSystemError(Operation operation, const QString& path, const QString& reason, int errorNumber = 0);
    static FileSystemError fromErrorNumber(Operation operation, const QString& path, int errorNumber);
    // The file's name as a sentence shows it: a long one is shortened.
    static QString displayName(const QString& path);
    // A file past the size a task list may have: refused when read, and a text that would pass it refused
    // before a save writes anything, so that every saved file can be opened again.
    static FileSystemError tooLarge(Operation operation, const QString& path);

    // The system's error number, or 0 when the reason came from elsewhere.
    int errorNumber() const { return m_errorNumber; }
    bool isNoSuchFile() const { return m_errorNumber == ENOENT; }
    bool isTooLarge() const { return m_isTooLarge; }

private:
    int m_errorNumber;
    bool m_isTooLarge = false;
};
