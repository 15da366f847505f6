#pragma once

#include <QString>
#include <optional>

// Typed, edited or pasted text split into a task's title and note.
struct ParsedTaskDraft {
    QString title;
    std::optional<QString> note;
    // Equal to the editor text of a task with this title and note, so the two can be compared.
    QString editorText;
};

// Nothing when the first line of the text is blank.
std::optional<ParsedTaskDraft> parsedTaskDraft(const QString& text);
