#include "platform/capture/PreparedTextImage.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Histogram = std::array<qsizetype, 256>;

// The height from the top of the tallest letters to the baseline that recognition reads best (about 23
// pixels from the top of the tallest letters to the bottom of the lowest): small screen text enlarged further
// reads worse again, its blurred strokes taken for other letters.
constexpr int preferredLineHeight = 16;
constexpr qreal largestScale = 4;
// Keeps the enlarged image of a whole screen of small text within what recognition handles in a second.
constexpr qreal largestPixelCount = 16'000'000;
// Less contrast than this between the page and its darkest pixels is no text worth enlarging.
constexpr int smallestInkContrast = 40;
// Thinner runs of ink are dots, underlines and rules rather than lines of text.
constexpr int thinnestLine = 4;
// Rows with less ink than this share of their run's densest row lie between lines: descenders reaching down
// to the next line's tallest letters, where small text is set tight.
constexpr int sparseRowShare = 8;
// How far in from an edge of the region a window's border or frame may lie.
constexpr int deepestFrame = 4;
// A line of pixels whose levels differ by no more than this is of one colour.
constexpr int oneColourSpread = 16;
constexpr qreal screenDensity = 96;

// Transparent pixels become white paper: a picture of dark text on nothing must not turn into dark text on
// black.
QImage grey(const QImage& source) {
    if (!source.hasAlphaChannel())
        return source.convertToFormat(QImage::Format_Grayscale8);
    QImage flattened(source.size(), QImage::Format_RGB32);
    flattened.fill(Qt::white);
    QPainter(&flattened).drawImage(0, 0, source);
    return flattened.convertToFormat(QImage::Format_Grayscale8);
}

Histogram histogram(const QImage& image) {
    Histogram counts{};
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            ++counts[row[x]];
    }
    return counts;
}

// The grey level below which `fraction` of the pixels lie.
int percentile(const Histogram& counts, qsizetype pixelCount, qreal fraction) {
    qsizetype seen = 0;
    for (int level = 0; level < 256; ++level) {
        seen += counts[level];
        if (seen > pixelCount * fraction)
            return level;
    }
    return 255;
}

// How many pixels of each row are darker than `inkLevel`.
QList<int> rowInkCounts(const QImage& image, int inkLevel) {
    QList<int> counts(image.height());
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        counts[y] =
            int(std::count_if(row, row + image.width(), [&](uchar level) { return level < inkLevel; }));
    }
    return counts;
}

// The heights of the lines in one run of inked rows [begin, end): rows with little ink, such as descenders
// reaching into the line below, separate them.
void appendLineHeights(const QList<int>& inkCounts, int begin, int end, QList<int>& heights) {
    const int densest = *std::max_element(inkCounts.begin() + begin, inkCounts.begin() + end);
    int line = 0;
    for (int y = begin; y <= end; ++y) {
        if (y < end && inkCounts[y] * sparseRowShare >= densest) {
            ++line;
            continue;
        }
        if (line >= thinnestLine)
            heights.append(line);
        line = 0;
    }
}

// The median height of the lines of text, from the top of their tallest letters to the baseline; 0 without
// text.
int typicalLineHeight(const QImage& image, const Histogram& counts) {
    const qsizetype pixelCount = qsizetype(image.width()) * image.height();
    const int page = percentile(counts, pixelCount, 0.5);
    const int darkest = percentile(counts, pixelCount, 0.01);
    if (page - darkest < smallestInkContrast)
        return 0;
    const QList<int> inkCounts = rowInkCounts(image, (page + darkest) / 2);
    QList<int> heights;
    int runStart = 0;
    for (int y = 0; y <= image.height(); ++y) {
        if (y < image.height() && inkCounts[y] > 0)
            continue;
        if (y > runStart)
            appendLineHeights(inkCounts, runStart, y, heights);
        runStart = y + 1;
    }
    if (heights.isEmpty())
        return 0;
    std::ranges::nth_element(heights, heights.begin() + heights.size() / 2);
    return heights.at(heights.size() / 2);
}

qreal enlargement(const QImage& image, const Histogram& counts) {
    const qreal withinBudget = std::sqrt(largestPixelCount / (qreal(image.width()) * image.height()));
    return std::max(
        1.0, std::min(PreparedTextImage::enlargementFor(typicalLineHeight(image, counts)), withinBudget));
}

// Whether the `count` pixels from `start` on, `step` apart, are of one colour.
bool isOneColour(const QImage& image, QPoint start, QPoint step, int count) {
    int lightest = 0;
    int darkest = 255;
    for (QPoint at = start; count > 0; at += step, --count) {
        const int level = image.constScanLine(at.y())[at.x()];
        lightest = std::max(lightest, level);
        darkest = std::min(darkest, level);
    }
    return lightest - darkest <= oneColourSpread;
}

// What is left of the region inside the lines of one colour along its edges, peeled off one line at a time
// from each edge, an inner line judged without the outer lines across its ends.
QRect insideFrame(const QImage& image) {
    QRect inner = image.rect();
    for (int depth = 0; depth < deepestFrame && inner.width() > 2 && inner.height() > 2; ++depth) {
        const QRect outer = inner;
        if (isOneColour(image, outer.topLeft(), {1, 0}, outer.width()))
            inner.setTop(inner.top() + 1);
        if (isOneColour(image, outer.bottomLeft(), {1, 0}, outer.width()))
            inner.setBottom(inner.bottom() - 1);
        if (isOneColour(image, outer.topLeft(), {0, 1}, outer.height()))
            inner.setLeft(inner.left() + 1);
        if (isOneColour(image, outer.topRight(), {0, 1}, outer.height()))
            inner.setRight(inner.right() - 1);
        if (inner == outer)
            break;
    }
    return inner;
}

// A line of one colour along an edge of the region is a window's border or frame, never text, which always
// leaves some page between its letters; recognition reads it as a letter ("[" or "|") before the first one.
// Such lines, up to a frame's depth in from each edge, become page.
void eraseFrame(QImage& image, int pageLevel) {
    const QRect inner = insideFrame(image);
    if (inner == image.rect())
        return;
    QPainter painter(&image);
    painter.setClipRegion(QRegion(image.rect()) - QRegion(inner));
    painter.fillRect(image.rect(), QColor(pageLevel, pageLevel, pageLevel));
}

// In the page's own shade: the edge between a grey page and a white margin reads as a stroke when the
// region holds no text.
QImage withMargin(const QImage& image, int margin, int pageLevel) {
    QImage framed(image.width() + 2 * margin, image.height() + 2 * margin, QImage::Format_Grayscale8);
    framed.fill(QColor(pageLevel, pageLevel, pageLevel));
    QPainter(&framed).drawImage(margin, margin, image);
    return framed;
}

} // namespace

PreparedTextImage::PreparedTextImage(const QImage& source) {
    QImage page = grey(source);
    const qsizetype pixelCount = qsizetype(page.width()) * page.height();
    // The page is what most of a text snippet is: its median level tells dark pages from light ones.
    int pageLevel = percentile(histogram(page), pixelCount, 0.5);
    if (pageLevel < 128) {
        page.invertPixels();
        pageLevel = 255 - pageLevel;
    }
    eraseFrame(page, pageLevel);
    m_scale = enlargement(page, histogram(page));
    if (m_scale > 1)
        page = page.scaled(page.size() * m_scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_Grayscale8);
    m_content = QRect(QPoint(margin, margin), page.size());
    m_image = withMargin(page, margin, pageLevel);
}

qreal PreparedTextImage::enlargementFor(int lineHeight) {
    if (lineHeight <= 0)
        return 1;
    return std::clamp(qreal(preferredLineHeight) / lineHeight, 1.0, largestScale);
}

int PreparedTextImage::resolution() const {
    return int(std::lround(screenDensity * m_scale));
}

QRectF PreparedTextImage::normalizedBox(const QRect& box) const {
    const QRect inContent = box.intersected(m_content).translated(-m_content.topLeft());
    const qreal width = m_content.width();
    const qreal height = m_content.height();
    return QRectF(inContent.x() / width, 1 - (inContent.y() + inContent.height()) / height,
                  inContent.width() / width, inContent.height() / height);
}
