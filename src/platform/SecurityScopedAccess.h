#pragma once

#include <QString>

// Permission to use a file the user chose, held from when a document takes the file until it lets go.
// Every successful start must be balanced by exactly one stop.
class SecurityScopedAccess {
public:
    virtual ~SecurityScopedAccess() = default;
    virtual bool startAccessing(const QString& path) = 0;
    virtual void stopAccessing(const QString& path) = 0;
};
