/*
 * Wraps the application clipboard. Text and image reads go to it each time. holdsText answers from
 * a cached flag that every dataChanged signal clears, so the clipboard's formats are asked again
 * only after a change.
 */
#include "platform/ClipboardPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

ClipboardPasteboard::ClipboardPasteboard()
    : m_clipboardChanges(QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged,
                                          [this] { m_holdsText.reset(); })) {}

// The connection's lambda captures this, and the clipboard outlives this object, so the connection
// is cut here.
ClipboardPasteboard::~ClipboardPasteboard() {
    QObject::disconnect(m_clipboardChanges);
}

std::optional<QString> ClipboardPasteboard::string() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

bool ClipboardPasteboard::holdsText() const {
    if (!m_holdsText) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        m_holdsText = data && data->hasText();
    }
    return *m_holdsText;
}

// Stays false until the clipboard next reports a change.
void ClipboardPasteboard::noteTextMakesNoTask() {
    m_holdsText = false;
}

void ClipboardPasteboard::setString(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

std::optional<QImage> ClipboardPasteboard::image() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return std::nullopt;
    return qvariant_cast<QImage>(data->imageData());
}
