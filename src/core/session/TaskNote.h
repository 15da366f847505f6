#pragma once

#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>
#include <optional>

// A task's note, or none, read as a std::optional<QString>. Most tasks have none, and one without a note
// pays a null pointer; copies of a note share its text.
class TaskNote {
public:
    TaskNote() = default;
    TaskNote(std::nullopt_t) {}
    TaskNote(const QString& text);
    TaskNote(const std::optional<QString>& text);

    bool has_value() const { return m_text != nullptr; }
    explicit operator bool() const { return has_value(); }
    const QString& operator*() const { return m_text->text; }
    const QString* operator->() const { return &m_text->text; }
    operator std::optional<QString>() const;

    bool operator==(const TaskNote& other) const;
    bool operator==(const std::optional<QString>& other) const {
        return other ? *this == *other : !has_value();
    }
    bool operator==(const QString& other) const { return has_value() && **this == other; }
    bool operator==(std::nullopt_t) const { return !has_value(); }

private:
    struct Text : QSharedData {
        explicit Text(const QString& text) : text(text) {}
        QString text;
    };
    QExplicitlySharedDataPointer<const Text> m_text;
};
