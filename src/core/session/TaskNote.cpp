/*
 * Keeps a note's text in one shared block that copies point at, converts back to std::optional,
 * and compares by pointer first, then by presence and text.
 */
#include "core/session/TaskNote.h"

TaskNote::TaskNote(const QString& text) : m_text(new Text(text)) {}

TaskNote::TaskNote(const std::optional<QString>& text) : m_text(text ? new Text(*text) : nullptr) {}

TaskNote::operator std::optional<QString>() const {
    return has_value() ? std::optional(**this) : std::nullopt;
}

bool TaskNote::operator==(const TaskNote& other) const {
    return m_text == other.m_text || (has_value() == other.has_value() && (!has_value() || **this == *other));
}
