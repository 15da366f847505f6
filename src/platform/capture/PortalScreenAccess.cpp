#include "platform/capture/PortalScreenAccess.h"

#include "platform/DesktopPortal.h"
#include "platform/capture/PortalScreenshotter.h"

std::optional<QString> PortalScreenAccess::unavailableReason() const {
    if (!m_portal.isReady())
        return QStringLiteral("Vesk is still asking the desktop about screenshots; try again in a moment.");
    const auto version = m_portal.version(PortalScreenshotter::interface);
    return version && *version >= m_minimumVersion ? std::nullopt : m_withoutPortal.unavailableReason();
}
