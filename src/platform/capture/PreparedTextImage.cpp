#include "platform/capture/PreparedTextImage.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Histogram = std::array<qsizetype, 256>;

// The line height, from the top of the tallest letters to the bottom of the lowest, that recognition reads
// best; lines are only ever enlarged, never shrunk.
constexpr int preferredLineHeight = 40;
constexpr qreal largestScale = 4;
// Keeps the enlarged image of a whole screen of small text within what recognition handles in a second.
constexpr qreal largestPixelCount = 16'000'000;
// Less contrast than this between the page and its darkest pixels is no text worth enlarging.
constexpr int smallestInkContrast = 40;
// Thinner runs of ink are dots, underlines and rules rather than lines of text.
constexpr int thinnestLine = 4;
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

bool rowHasInk(const QImage& image, int y, int inkLevel) {
    const uchar* row = image.constScanLine(y);
    return std::any_of(row, row + image.width(), [&](uchar level) { return level < inkLevel; });
}

// The median height of the runs of rows that hold ink, each run being a line of text; 0 without text.
int typicalLineHeight(const QImage& image, const Histogram& counts) {
    const qsizetype pixelCount = qsizetype(image.width()) * image.height();
    const int page = percentile(counts, pixelCount, 0.5);
    const int darkest = percentile(counts, pixelCount, 0.01);
    if (page - darkest < smallestInkContrast)
        return 0;
    const int inkLevel = (page + darkest) / 2;
    QList<int> heights;
    int run = 0;
    for (int y = 0; y <= image.height(); ++y) {
        if (y < image.height() && rowHasInk(image, y, inkLevel)) {
            ++run;
            continue;
        }
        if (run >= thinnestLine)
            heights.append(run);
        run = 0;
    }
    if (heights.isEmpty())
        return 0;
    std::ranges::nth_element(heights, heights.begin() + heights.size() / 2);
    return heights.at(heights.size() / 2);
}

qreal enlargement(const QImage& image, const Histogram& counts) {
    const int lineHeight = typicalLineHeight(image, counts);
    if (lineHeight == 0)
        return 1;
    const qreal withinBudget = std::sqrt(largestPixelCount / (qreal(image.width()) * image.height()));
    return std::max(1.0, std::min({qreal(preferredLineHeight) / lineHeight, largestScale, withinBudget}));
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
    Histogram counts = histogram(page);
    // The page is what most of a text snippet is: its median level tells dark pages from light ones.
    int pageLevel = percentile(counts, pixelCount, 0.5);
    if (pageLevel < 128) {
        page.invertPixels();
        std::ranges::reverse(counts);
        pageLevel = 255 - pageLevel;
    }
    m_scale = enlargement(page, counts);
    if (m_scale > 1)
        page = page.scaled(page.size() * m_scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_Grayscale8);
    m_content = QRect(QPoint(margin, margin), page.size());
    m_image = withMargin(page, margin, pageLevel);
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
