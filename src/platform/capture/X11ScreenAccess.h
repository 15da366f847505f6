#pragma once

#include "platform/capture/ScreenAccess.h"

// On X11 every client may read the screen: access is always granted and there is no stored decision to
// reset. Other sessions (Wayland) give a client only its own windows' pixels: there the reason says so,
// followed by `whyNoOtherWay`, given for a Wayland session even when the program runs through XWayland.
class X11ScreenAccess final : public ScreenAccess {
public:
    explicit X11ScreenAccess(QString whyNoOtherWay = {}) : m_whyNoOtherWay(std::move(whyNoOtherWay)) {}

    bool preflight() override { return true; }
    bool request() override { return true; }
    std::optional<CommandRunner::Command> resetCommand(const QString&) const override { return std::nullopt; }
    bool hasPermissionSettings() const override { return false; }
    void openPermissionSettings() override {}
    std::optional<QString> unavailableReason() const override;

private:
    QString m_whyNoOtherWay;
};
