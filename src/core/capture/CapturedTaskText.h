#pragma once

#include "core/capture/RecognizedTextLine.h"

#include <QList>
#include <QString>
#include <optional>

// A new task made of free text: typed, pasted or recognised in an image. The title is never empty and the
// note is absent rather than empty; only the two factories make values, so every value keeps both rules.
class CapturedTaskText {
public:
    // The first line, trimmed, is the title; the lines after it, without leading and trailing line breaks,
    // are the note. Nothing when the first line holds no text, whatever follows it.
    static std::optional<CapturedTaskText> fromText(const QString& text);
    // Groups the lines into rows from the top of the image down, each read left to right; the top row is the
    // title and the other rows, one per line, the note. Nothing when no line holds text.
    static std::optional<CapturedTaskText> fromRecognizedLines(const QList<RecognizedTextLine>& lines);

    const QString& title() const { return m_title; }
    const std::optional<QString>& note() const { return m_note; }

    friend bool operator==(const CapturedTaskText&, const CapturedTaskText&) = default;

private:
    // An empty note becomes no note.
    CapturedTaskText(QString title, const QString& note);

    QString m_title;
    std::optional<QString> m_note;
};
