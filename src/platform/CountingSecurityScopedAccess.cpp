/*
 * Keeps one count per path. A path whose count comes back to zero is dropped, so the hash holds
 * only unbalanced paths.
 */
#include "platform/CountingSecurityScopedAccess.h"

#include <numeric>

bool CountingSecurityScopedAccess::startAccessing(const QString& path) {
    ++m_active[path];
    return true;
}

void CountingSecurityScopedAccess::stopAccessing(const QString& path) {
    if (--m_active[path] == 0)
        m_active.remove(path);
}

int CountingSecurityScopedAccess::totalActiveCount() const {
    return std::accumulate(m_active.cbegin(), m_active.cend(), 0);
}
