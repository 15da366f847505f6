#pragma once

#include "platform/capture/CommandRunner.h"

#include <QString>
#include <optional>

// The system's permission to read the screen's pixels.
class ScreenAccess {
public:
    virtual ~ScreenAccess() = default;

    // Whether the screen can be read now, without asking anyone.
    virtual bool preflight() = 0;
    // Asks the system for access and waits for the answer; true when it is granted.
    virtual bool request() = 0;
    // The command that makes the system forget its stored decision for the application, when the session
    // keeps one.
    virtual std::optional<CommandRunner::Command>
    resetCommand(const QString& applicationIdentifier) const = 0;
    // Whether the desktop has a settings page, known to this program, where the user allows screen capture.
    virtual bool hasPermissionSettings() const = 0;
    // Opens that page.
    virtual void openPermissionSettings() = 0;
    // Why this session offers no way to read the screen at all, as a sentence for the user. Asked as a
    // capture starts, so a session still waiting to hear what the desktop offers may ask it again.
    virtual std::optional<QString> unavailableReason() const = 0;
};
