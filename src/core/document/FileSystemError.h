#pragma once

#include "core/UserFacingError.h"

// A file that could not be read or written, told in a sentence that names the file and the reason.
class FileSystemError : public UserFacingError {
public:
    enum class Operation { read, save };

    // `reason` is one sentence without its final full stop, such as the system's text for an error.
    FileSystemError(Operation operation, const QString& path, const QString& reason);
    static FileSystemError fromErrorNumber(Operation operation, const QString& path, int errorNumber);
};
