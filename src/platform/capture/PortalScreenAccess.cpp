/*
 * Decides whether screenshots can be captured from what the portal knows about its screenshot
 * interface. When the interface is missing or too old, it falls back to the X11 reason.
 */
#include "platform/capture/PortalScreenAccess.h"

#include "platform/DesktopPortal.h"
#include "platform/capture/PortalScreenshotter.h"

std::optional<QString> PortalScreenAccess::unavailableReason() const {
    switch (m_portal.knowledge(PortalScreenshotter::interface)) {
    case DesktopPortal::Knowledge::asking:
        return QStringLiteral("Vesk is still asking the desktop about screenshots; try again in a moment.");
    case DesktopPortal::Knowledge::unanswered:
        // The capture that needs it asks again: the last question may have been given up on.
        m_portal.askAgain();
        return QStringLiteral(
            "The desktop did not answer when Vesk asked about screenshots; try again in a moment.");
    case DesktopPortal::Knowledge::known:
        break;
    }
    const auto version = m_portal.version(PortalScreenshotter::interface);
    // An unset version, or one below the minimum (say 1 against 2), falls back to the X11 reason.
    // Off xcb, that reason names the missing portal.
    return version && *version >= m_minimumVersion ? std::nullopt : m_withoutPortal.unavailableReason();
}
