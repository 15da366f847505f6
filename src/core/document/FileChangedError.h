#pragma once

#include "core/document/FileSystemError.h"

// A save that found another file, or another version of it, than the one last seen at the path, and left
// it alone.
class FileChangedError : public FileSystemError {
public:
    explicit FileChangedError(const QString& path)
        : FileSystemError(Operation::save, path, QStringLiteral("Another program changed it meanwhile")) {}
};
