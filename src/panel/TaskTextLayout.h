#pragma once

#include "panel/LinkedText.h"
#include "panel/TaskTextLayoutCache.h"

#include <QColor>
#include <QFont>
#include <optional>

class QPainter;

// Lays out, measures and draws task text. Text wraps at word boundaries (long words break anywhere);
// with a line limit of 1 it stays on one line and ends in an ellipsis when it does not fit.
namespace TaskTextLayout {

// Text beyond this length is cut and ends in an ellipsis: more than a row is meant to show, yet little
// enough to lay out at every paint. Breaking a line and eliding it take time that grows faster than its
// length, and a title of a megabyte on one line would keep the window busy for minutes. The editor still
// shows the whole text.
inline constexpr qsizetype longestShownText = 10'000;

// The height of displayed text at a width: its lines, rounded up to a whole pixel, never less than the
// font's size. Served from the shared cache once measured.
double measuredDisplayTextHeight(const QString& raw, double width, const QFont& font);
// The same for the raw text of an editor (links not reduced).
double measuredEditorTextHeight(const QString& text, double width, const QFont& font);

QList<LinkRegion> computeLinkRegions(const LinkedText& text, double width, const QFont& font,
                                     std::optional<int> lineLimit);

struct Style {
    QFont font;
    QColor color;
    bool strikeOut = false;
    std::optional<int> lineLimit;
};
// Draws the text with its links underlined, its top-left corner at `topLeft`.
void draw(QPainter& painter, const QPointF& topLeft, const LinkedText& text, double width,
          const Style& style);

// The display text of a raw task text, from the shared cache; at most longestShownText characters and an
// ellipsis.
LinkedText linkedText(const QString& raw);

} // namespace TaskTextLayout
