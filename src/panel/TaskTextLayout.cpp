/*
 * Measures, hit-tests and draws task text with links using QTextLayout. linkedText turns raw text
 * into shown text and links, cut to longestShownText and cached by the raw string.
 * measuredDisplayTextHeight measures that shown text and caches heights by raw text, width and
 * font. computeLinkRegions and draw both pass text through prepare and layOut the same way, so
 * link rectangles match what is painted. A line limit of 1 elides to one line; any other limit
 * wraps and stops after that many lines.
 */
#include "panel/TaskTextLayout.h"

#include "panel/PanelStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace TaskTextLayout {

namespace {

// QTextLayout breaks lines only at line separators; they take the place of line feeds one for one, so
// positions in the text stay the same.
QString withLineSeparators(QString text) {
    return text.replace(u'\n', QChar::LineSeparator);
}

// The links, or their parts, that lie before `end`.
QList<LinkedText::Link> linksBefore(const QList<LinkedText::Link>& links, qsizetype end) {
    QList<LinkedText::Link> kept;
    for (const LinkedText::Link& link : links) {
        // Example: a link at 10 of length 8 with end 14 keeps length 4; a link starting at 14 or
        // later is dropped.
        if (link.start < end)
            kept.append({link.start, std::min(link.length, end - link.start), link.url});
    }
    return kept;
}

// The start of a text too long to be shown whole, ending in an ellipsis. A link cut short keeps its
// address.
LinkedText shownPart(LinkedText text) {
    if (text.text.size() <= longestShownText)
        return text;
    // A cut between a surrogate pair keeps one character less, so no lone high surrogate precedes
    // the ellipsis.
    const qsizetype end =
        text.text.at(longestShownText - 1).isHighSurrogate() ? longestShownText - 1 : longestShownText;
    text.text.truncate(end);
    text.text += QChar(u'\u2026');
    text.links = linksBefore(text.links, end);
    return text;
}

// Text prepared for one layout: elided to one line when limited to it.
struct Prepared {
    QString text;
    QList<LinkedText::Link> links;
    bool wraps;
};

Prepared prepare(const LinkedText& text, double width, const QFont& font, std::optional<int> lineLimit) {
    if (lineLimit != 1)
        return {withLineSeparators(text.text), text.links, true};
    const QString elided = QFontMetricsF(font).elidedText(text.text, Qt::ElideRight, width);
    if (elided == text.text)
        return {text.text, text.links, false};
    // The visible part is the text before the ellipsis; links beyond it are cut or dropped.
    return {elided, linksBefore(text.links, std::max<qsizetype>(0, elided.size() - 1)), false};
}

// Lays the text out and gives its height.
double layOut(QTextLayout& layout, double width, bool wraps, std::optional<int> lineLimit) {
    QTextOption option;
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    // With no limit, lines are made until createLine returns an invalid line at the text's end.
    // With a limit, layout stops after that many lines, so the height counts only shown lines.
    for (int count = 0; !lineLimit || count < *lineLimit; ++count) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

double measuredHeight(const QString& text, double width, const QFont& font) {
    QTextLayout layout(withLineSeparators(text), font);
    // Rounded up to whole pixels and never less than the font's pixel size.
    const double height = std::ceil(layOut(layout, width, true, std::nullopt));
    return std::max(height, PanelStyle::pixelSize(font));
}

} // namespace

LinkedText linkedText(const QString& raw) {
    // The raw string keys the cache; the lambda parses links and cuts the text for the entry.
    return TaskTextLayoutCache::shared().attributedText(
        raw, [&raw] { return shownPart(LinkedText::withLinks(raw)); });
}

double measuredDisplayTextHeight(const QString& raw, double width, const QFont& font) {
    TaskTextLayoutCache& cache = TaskTextLayoutCache::shared();
    const TextHeightKey key(raw, width, font);
    if (const auto cached = cache.cachedTextHeight(key))
        return *cached;
    // Measures the shown, possibly truncated text, so a long text's height matches what is drawn.
    const double height = measuredHeight(linkedText(raw).text, width, font);
    cache.storeTextHeight(height, key);
    return height;
}

double measuredEditorTextHeight(const QString& text, double width, const QFont& font) {
    // Editor text is measured as it is: no truncation, no link parsing, no cache.
    return measuredHeight(text, width, font);
}

QList<LinkRegion> computeLinkRegions(const LinkedText& text, double width, const QFont& font,
                                     std::optional<int> lineLimit) {
    const Prepared prepared = prepare(text, width, font, lineLimit);
    QTextLayout layout(prepared.text, font);
    layOut(layout, width, prepared.wraps, lineLimit);
    QList<LinkRegion> regions;
    for (const LinkedText::Link& link : prepared.links) {
        const qsizetype end = link.start + link.length;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // Each link is clipped to each line it crosses, so a link wrapped over two lines gives
            // two regions.
            const qsizetype from = std::max<qsizetype>(link.start, line.textStart());
            const qsizetype to = std::min<qsizetype>(end, line.textStart() + line.textLength());
            if (from >= to)
                continue;
            const double left = line.cursorToX(int(from)), right = line.cursorToX(int(to));
            // Edges are rounded outward to whole pixels; min and max order the edges when
            // cursorToX puts `to` left of `from`.
            const QRectF rect(QPointF(std::floor(std::min(left, right)), std::floor(line.y())),
                              QPointF(std::ceil(std::max(left, right)), std::ceil(line.y() + line.height())));
            if (rect.width() > 0 && rect.height() > 0)
                regions.append({rect, link.url.toString()});
        }
    }
    return regions;
}

void draw(QPainter& painter, const QPointF& topLeft, const LinkedText& text, double width,
          const Style& style) {
    const Prepared prepared = prepare(text, width, style.font, style.lineLimit);
    QTextLayout layout(prepared.text, style.font);
    layOut(layout, width, prepared.wraps, style.lineLimit);
    QList<QTextLayout::FormatRange> formats;
    if (style.strikeOut) {
        QTextCharFormat strike;
        strike.setFontStrikeOut(true);
        formats.append({0, int(prepared.text.size()), strike});
    }
    for (const LinkedText::Link& link : prepared.links) {
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        // A link's format sets strike-out again, so struck-out text keeps it under the underline.
        if (style.strikeOut)
            underline.setFontStrikeOut(true);
        formats.append({int(link.start), int(link.length), underline});
    }
    // Saving and restoring leaves the caller's pen as it was.
    painter.save();
    painter.setPen(style.color);
    layout.draw(&painter, topLeft, formats);
    painter.restore();
}

} // namespace TaskTextLayout
