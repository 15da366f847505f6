#pragma once

#include "core/session/Pasteboard.h"

// The desktop's general clipboard, plain text only.
class ClipboardPasteboard final : public Pasteboard {
public:
    std::optional<QString> string() const override;
    void setString(const QString& text) override;
};
