#pragma once

#include <QString>
#include <optional>

// The general clipboard's plain text, as the session uses it.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    // The clipboard's plain text, or nothing when it holds none.
    virtual std::optional<QString> string() const = 0;
    // Whether the clipboard offers plain text, told by its formats alone: cheap enough to ask at every
    // change.
    virtual bool holdsText() const = 0;
    // Replaces the clipboard's contents with plain text.
    virtual void setString(const QString& text) = 0;
};
