#pragma once

#include "core/session/Pasteboard.h"
#include "platform/ImageClipboard.h"

// The desktop's general clipboard: plain text, and images to read.
class ClipboardPasteboard final : public Pasteboard, public ImageClipboard {
public:
    std::optional<QString> string() const override;
    void setString(const QString& text) override;
    std::optional<QImage> image() const override;
};
