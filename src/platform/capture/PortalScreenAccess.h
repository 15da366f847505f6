#pragma once

#include "platform/DesktopWorkspace.h"
#include "platform/capture/ScreenAccess.h"

// Screen access where the desktop's screenshot portal answers: the portal asks the user itself, each time
// or once as the desktop keeps it, so there is nothing to ask beforehand and no stored decision this
// program could reset.
class PortalScreenAccess final : public ScreenAccess {
public:
    bool preflight() override { return true; }
    bool request() override { return true; }
    std::optional<CommandRunner::Command> resetCommand(const QString&) const override { return std::nullopt; }
    bool hasPermissionSettings() const override { return DesktopWorkspace::hasScreenCaptureSettings(); }
    void openPermissionSettings() override { DesktopWorkspace::openScreenCaptureSettings(); }
    std::optional<QString> unavailableReason() const override { return std::nullopt; }
};
