#pragma once

#include "platform/Alerts.h"

// Alerts as message boxes over the active window.
class MessageBoxAlerts final : public Alerts {
public:
    int runModal(const Alert& alert) override;
};
