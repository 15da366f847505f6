#pragma once

#include <QString>
#include <optional>

// The general clipboard's plain text, as the session uses it.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    // The clipboard's plain text, or nothing when it holds none.
    virtual std::optional<QString> string() const = 0;
    // Whether the clipboard offers plain text that may make a task: told by its formats, and by its text once
    // that was found to make none (`noteTextMakesNoTask`) since the clipboard last changed. Cheap enough to
    // ask at every change.
    virtual bool holdsText() const = 0;
    // The clipboard's text, read just now, makes no task: `holdsText` says so until the clipboard changes.
    virtual void noteTextMakesNoTask() = 0;
    // Replaces the clipboard's contents with plain text.
    virtual void setString(const QString& text) = 0;
};
