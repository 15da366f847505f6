#include "app/AppIcons.h"

#include <QColor>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The relative luminance and contrast ratio of the web's accessibility guidelines.
double luminance(const QColor& color) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

int distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// What a look at the drawn badge finds: its fill, the colour of its text and the text's pixel rows.
struct BadgeReading {
    QColor fill;
    QColor ink;
    int textTop = -1;
    int textBottom = -1;
};

// The pixels the badge's fill encloses: everything not of the fill colour that cannot be reached from the
// picture's edge without crossing the fill. Text poking out of the badge is not counted.
QList<QPoint> enclosedByFill(const QImage& image) {
    const auto isFill = [&image](QPoint p) {
        return qAlpha(image.pixel(p)) == 255 && distance(image.pixel(p), AppIcons::trayBadgeFill) <= 24;
    };
    QList<bool> outside(image.width() * image.height(), false);
    QList<QPoint> pending;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1)
                pending.append({x, y});
        }
    }
    while (!pending.isEmpty()) {
        const QPoint p = pending.takeLast();
        if (!image.rect().contains(p) || outside[p.y() * image.width() + p.x()] || isFill(p))
            continue;
        outside[p.y() * image.width() + p.x()] = true;
        pending.append({{p.x() + 1, p.y()}, {p.x() - 1, p.y()}, {p.x(), p.y() + 1}, {p.x(), p.y() - 1}});
    }
    QList<QPoint> enclosed;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!outside[y * image.width() + x] && !isFill({x, y}))
                enclosed.append({x, y});
        }
    }
    return enclosed;
}

// The text is what the badge encloses that is nearer the colour farthest from the fill than the fill.
BadgeReading readBadge(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb fill = AppIcons::trayBadgeFill;
    const QList<QPoint> enclosed = enclosedByFill(image);
    QRgb ink = fill;
    for (const QPoint p : enclosed) {
        if (distance(image.pixel(p), fill) > distance(ink, fill))
            ink = image.pixel(p);
    }
    BadgeReading reading{QColor(fill), QColor(ink)};
    for (const QPoint p : enclosed) {
        if (distance(image.pixel(p), ink) < distance(image.pixel(p), fill)) {
            reading.textTop = reading.textTop < 0 ? p.y() : std::min(reading.textTop, p.y());
            reading.textBottom = std::max(reading.textBottom, p.y());
        }
    }
    return reading;
}

TEST(TrayIcon, TheCountIsTallAndStandsOutAtEveryTraySizeOnLightAndDarkPanels) {
    const QColor lightPanel(0xf0, 0xf0, 0xf0);
    const QColor darkPanel(0x20, 0x20, 0x20);
    for (const int size : {16, 22, 24, 32}) {
        for (const qsizetype count : {1, 42, 126, 1000, 100'000}) {
            SCOPED_TRACE(testing::Message() << size << " px, count " << count);
            const BadgeReading badge = readBadge(AppIcons::trayImage(size, AppIcons::trayBadgeLabel(count)));
            ASSERT_GE(badge.textTop, 0) << "no text on the badge";
            EXPECT_GE(badge.textBottom - badge.textTop + 1, 0.45 * size);
            EXPECT_GE(contrast(badge.ink, badge.fill), 4.5);
            EXPECT_GE(contrast(badge.fill, lightPanel), 3.0);
            EXPECT_GE(contrast(badge.fill, darkPanel), 3.0);
        }
    }
}

TEST(TrayIcon, LargeCountsAreShortenedToThousands) {
    const QList<std::pair<qsizetype, QString>> cases = {{0, "0"},        {7, "7"},         {126, "126"},
                                                        {999, "999"},    {1000, "1k"},     {1999, "1k"},
                                                        {99'999, "99k"}, {100'000, "99k+"}};
    for (const auto& [count, label] : cases)
        EXPECT_EQ(AppIcons::trayBadgeLabel(count), label) << count;
}

} // namespace
