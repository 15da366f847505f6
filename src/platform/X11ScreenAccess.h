#pragma once

#include "platform/ScreenAccess.h"

// On X11 every client may read the screen: access is always granted and there is no stored decision to
// reset.
class X11ScreenAccess final : public ScreenAccess {
public:
    bool preflight() override { return true; }
    bool request() override { return true; }
    std::optional<CommandRunner::Command> resetCommand(const QString&) const override { return std::nullopt; }
};
