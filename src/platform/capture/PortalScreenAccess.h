#pragma once

#include "platform/DesktopWorkspace.h"
#include "platform/capture/ScreenAccess.h"
#include "platform/capture/X11ScreenAccess.h"

class DesktopPortal;

// Screen access of a Wayland session, through the desktop's screenshot portal: the portal asks the user
// itself, each time or once as the desktop keeps it, so there is nothing to ask beforehand and no stored
// decision this program could reset. Unavailable while the portal has not said yet whether it offers
// screenshots, and for good when it does not. A capture that finds the portal silent asks it again.
class PortalScreenAccess final : public ScreenAccess {
public:
    PortalScreenAccess(DesktopPortal& portal, uint minimumVersion)
        : m_portal(portal), m_minimumVersion(minimumVersion) {}

    bool preflight() override { return true; }
    bool request() override { return true; }
    std::optional<CommandRunner::Command> resetCommand(const QString&) const override { return std::nullopt; }
    bool hasPermissionSettings() const override { return DesktopWorkspace::hasScreenCaptureSettings(); }
    void openPermissionSettings() override { DesktopWorkspace::openScreenCaptureSettings(); }
    std::optional<QString> unavailableReason() const override;

private:
    DesktopPortal& m_portal;
    uint m_minimumVersion;
    X11ScreenAccess m_withoutPortal{QStringLiteral("this desktop offers no screenshot portal.")};
};
