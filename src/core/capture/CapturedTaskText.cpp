/*
 * Turns typed text or recognised lines into a task title and an optional note. Recognised lines
 * lose empty text, are sorted into reading order and gathered into rows by vertical closeness.
 * Each row is joined left to right; the first row is the title and the later rows are the note's
 * lines.
 */
#include "core/capture/CapturedTaskText.h"

#include "core/TextRules.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace {

using Row = QList<RecognizedTextLine>;

// How far from a row's mean, in heights of the taller of the row and the line, a line still joins the row.
constexpr double rowTolerance = 0.6;

double midY(const RecognizedTextLine& line) {
    return line.boundingBox.y() + line.boundingBox.height() / 2;
}
double minX(const RecognizedTextLine& line) {
    return line.boundingBox.x();
}
double height(const RecognizedTextLine& line) {
    return line.boundingBox.height();
}

// Recognition splits words at any Unicode white space; one space between words reads the same.
QList<RecognizedTextLine> cleanedLines(const QList<RecognizedTextLine>& lines) {
    QList<RecognizedTextLine> result;
    for (const RecognizedTextLine& line : lines) {
        const QString text = line.text.simplified();
        if (!text.isEmpty())
            result.append({text, line.boundingBox});
    }
    return result;
}

// Top to bottom; on exactly the same middle, left to right.
bool readsBefore(const RecognizedTextLine& a, const RecognizedTextLine& b) {
    // The origin is at the bottom, so a greater middle lies higher and reads first.
    if (midY(a) != midY(b))
        return midY(a) > midY(b);
    return minX(a) < minX(b);
}

// Every row starts with one line, so a row is never empty and the division here, like max_element
// below, always has an element.
double meanMidY(const Row& row) {
    const double sum = std::accumulate(row.cbegin(), row.cend(), 0.0,
                                       [](double s, const auto& line) { return s + midY(line); });
    return sum / static_cast<double>(row.size());
}

double tallestHeight(const Row& row) {
    return height(*std::ranges::max_element(row, {}, [](const auto& line) { return height(line); }));
}

bool belongsToRow(const RecognizedTextLine& line, const Row& row) {
    const double threshold = std::max(tallestHeight(row), height(line)) * rowTolerance;
    return std::abs(meanMidY(row) - midY(line)) <= threshold;
}

// Only the last row is a candidate, so rows once opened never merge.
QList<Row> groupedIntoRows(const QList<RecognizedTextLine>& orderedLines) {
    QList<Row> rows;
    // The lines arrive sorted top to bottom, so only the last row can be near. Its mean shifts as
    // lines join it.
    for (const RecognizedTextLine& line : orderedLines) {
        if (!rows.isEmpty() && belongsToRow(line, rows.last()))
            rows.last().append(line);
        else
            rows.append(Row{line});
    }
    return rows;
}

QString rowText(Row row) {
    // A stable sort keeps lines with the same left edge in the order the height sort gave them.
    std::stable_sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return minX(a) < minX(b); });
    QStringList texts;
    for (const RecognizedTextLine& line : row)
        texts.append(line.text);
    return texts.join(u' ');
}

} // namespace

CapturedTaskText::CapturedTaskText(QString title, const QString& note) : m_title(std::move(title)) {
    if (!note.isEmpty())
        m_note = note;
}

std::optional<CapturedTaskText> CapturedTaskText::fromText(const QString& text) {
    // lines() always returns at least one piece, even for empty text, so takeFirst has an element.
    QStringList lines = TextRules::lines(text);
    QString title = TextRules::trimmedWhiteSpaceAndLineBreaks(lines.takeFirst());
    if (title.isEmpty())
        return std::nullopt;
    // Joining with LF and trimming line breaks drops blank lines around the note but keeps blank
    // lines inside it and each line's own spaces.
    return CapturedTaskText(std::move(title), TextRules::trimmedLineBreaks(lines.join(u'\n')));
}

std::optional<CapturedTaskText>
CapturedTaskText::fromRecognizedLines(const QList<RecognizedTextLine>& lines) {
    QList<RecognizedTextLine> ordered = cleanedLines(lines);
    std::stable_sort(ordered.begin(), ordered.end(), readsBefore);
    const QList<Row> rows = groupedIntoRows(ordered);
    // cleanedLines drops lines without text, so no rows means nothing readable was recognised.
    if (rows.isEmpty())
        return std::nullopt;
    QStringList noteRows;
    for (qsizetype i = 1; i < rows.size(); ++i)
        noteRows.append(rowText(rows.at(i)));
    // With a single row the join is empty, and the constructor turns it into no note.
    return CapturedTaskText(rowText(rows.first()), noteRows.join(u'\n'));
}
