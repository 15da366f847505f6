#include "app/AppIcons.h"

#include <QApplication>
#include <QPainter>
#include <QSvgRenderer>

// The icon is a resource of this static library, which the linker drops unless something refers to it.
// Q_INIT_RESOURCE has to be used outside any namespace.
static void initAppResources() {
    Q_INIT_RESOURCE(app);
}

namespace AppIcons {

namespace {

// Bold figures at least half as tall as the icon, hinted so that their flat tops and bottoms fall on whole
// pixels: 8 px figures at 16 px. Their height is set from the outline's proportions, as the rounded metrics
// of a small size can be a pixel off what is drawn.
QFont labelFont(int size) {
    QFont font = QApplication::font();
    font.setWeight(QFont::Bold);
    font.setStretch(QFont::Condensed);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    font.setPixelSize(100);
    const double capHeightPerPixel = QFontMetricsF(font).capHeight() / 100;
    font.setPixelSize(int(std::ceil(size / 2.0 / capHeightPerPixel)));
    return font;
}

// The label on a transparent strip with the badge's padding above and below. Drawn narrower, the strip keeps
// the figures' crisp tops and bottoms, which narrowed text would lose.
QImage labelStrip(const QString& label, int size, int padding) {
    const QFont font = labelFont(size);
    const QRectF glyphs = QFontMetricsF(font).tightBoundingRect(label);
    QImage strip(int(std::ceil(glyphs.width())), int(std::ceil(glyphs.height())) + 2 * padding,
                 QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(trayBadgeInk));
    painter.drawText(QPointF(-glyphs.left(), padding - glyphs.top()), label);
    return strip;
}

// A badge in the bottom right corner, as wide as its label needs; a label wider than the icon is narrowed.
void drawBadge(QPainter& painter, int size, const QString& label) {
    const int padding = std::max(1, qRound(size * 0.08));
    // A pixel more at the sides keeps the figures clear of the rounded corners.
    const int sidePadding = padding + 1;
    const QImage strip = labelStrip(label, size, padding);
    const int width = std::min(strip.width(), size - 2 * sidePadding);
    const int badgeWidth = std::clamp(width + 2 * sidePadding, strip.height(), size);
    const QRect badge(size - badgeWidth, size - strip.height(), badgeWidth, strip.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(trayBadgeFill));
    painter.drawRoundedRect(badge, badge.height() * 0.2, badge.height() * 0.2);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(badge.left() + (badgeWidth - width) / 2, badge.top(), width, badge.height()),
                      strip);
}

} // namespace

QString trayBadgeLabel(qsizetype count) {
    if (count < 1000)
        return QString::number(count);
    if (count < 100'000)
        return QString::number(count / 1000) + u'k';
    return QStringLiteral("99k+");
}

QImage trayImage(int size, const QString& label) {
    QImage image = icon(size).toImage();
    if (!label.isEmpty()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        drawBadge(painter, size, label);
    }
    return image;
}

// Drawn at each usual tray size rather than scaled from one picture, which would blur the digits.
QIcon trayIcon(const QString& label) {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(trayImage(size, label)));
    return icon;
}

QPixmap icon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    initAppResources();
    static QSvgRenderer renderer(QStringLiteral(":/icons/vesk.svg"));
    renderer.render(&painter, QRectF(0, 0, size, size));
    return pixmap;
}

QIcon applicationIcon() {
    QIcon drawn;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        drawn.addPixmap(icon(size));
    return drawn;
}

} // namespace AppIcons
