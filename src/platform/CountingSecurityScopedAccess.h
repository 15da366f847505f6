#pragma once

#include "platform/SecurityScopedAccess.h"

#include <QHash>

// Linux programs are not sandboxed, so access is always granted. It is still counted, so that the
// balance of starts and stops can be checked.
class CountingSecurityScopedAccess final : public SecurityScopedAccess {
public:
    bool startAccessing(const QString& path) override;
    void stopAccessing(const QString& path) override;

    // Starts not yet balanced by a stop, per path; a negative count means a stop too many.
    int activeCount(const QString& path) const { return m_active.value(path); }
    int totalActiveCount() const;

private:
    QHash<QString, int> m_active;
};
