/*
 * Splits the text with CapturedTaskText and rebuilds the editor text from it: title "Buy milk" and
 * note "two litres" give "Buy milk\ntwo litres".
 */
#include "core/session/ParsedTaskDraft.h"

#include "core/capture/CapturedTaskText.h"

std::optional<ParsedTaskDraft> parsedTaskDraft(const QString& text) {
    const auto captured = CapturedTaskText::fromText(text);
    if (!captured)
        return std::nullopt;
    const std::optional<QString> note = captured->note();
    const QString editorText = note ? captured->title() + u'\n' + *note : captured->title();
    return ParsedTaskDraft{captured->title(), note, editorText};
}
