#pragma once

#include "core/session/Pasteboard.h"
#include "platform/ImageClipboard.h"

#include <QMetaObject>

// The desktop's general clipboard: plain text, and images to read. Whether it offers text is asked of its
// formats once after each change it reports; its content is read only when told to: another program's
// clipboard may be megabytes long, or its owner may not answer at all.
class ClipboardPasteboard final : public Pasteboard, public ImageClipboard {
public:
    ClipboardPasteboard();
    ~ClipboardPasteboard() override;
    ClipboardPasteboard(const ClipboardPasteboard&) = delete;
    ClipboardPasteboard& operator=(const ClipboardPasteboard&) = delete;

    std::optional<QString> string() const override;
    bool holdsText() const override;
    void noteTextMakesNoTask() override;
    void setString(const QString& text) override;
    std::optional<QImage> image() const override;

private:
    mutable std::optional<bool> m_holdsText;
    QMetaObject::Connection m_clipboardChanges;
};
