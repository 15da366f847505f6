/*
 * Grabs a desktop rectangle screen by screen: each screen under it gives a ScreenGrab of its
 * share, read with coordinates relative to that screen. joined then places every grab into one
 * image at the highest pixel ratio among them. If any screen gives no pixels, the whole capture is
 * a null image; if no screen lies under the region, Error is thrown.
 */
#include "platform/capture/QtScreenshotter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {

// Device pixels per device-independent pixel of one grab: 200 pixels read for an area 100 wide
// gives 2.
qreal pixelRatio(const QtScreenshotter::ScreenGrab& grab) {
    return qreal(grab.pixels.width()) / grab.area.width();
}

} // namespace

QImage QtScreenshotter::captureImage(const QRect& rect) {
    QList<ScreenGrab> grabs;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = rect.intersected(screen->geometry());
        if (area.isEmpty())
            continue;
        // On X11 the position is relative to the screen, not to the whole desktop.
        const QPoint inScreen = area.topLeft() - screen->geometry().topLeft();
        const QImage pixels =
            screen->grabWindow(0, inScreen.x(), inScreen.y(), area.width(), area.height()).toImage();
        // One screen failing voids the whole capture rather than leaving a gap in the image.
        if (pixels.isNull())
            return {};
        grabs.append({area, pixels});
    }
    if (grabs.isEmpty())
        throw Error(QStringLiteral("ScreenGrab"), noScreenUnderRegion,
                    QStringLiteral("No screen shows that region."));
    return joined(rect, grabs);
}

QImage QtScreenshotter::joined(const QRect& rect, const QList<ScreenGrab>& grabs) {
    // Grabs with a lower ratio are scaled up to this one: with ratios 1 and 2 the image is at 2,
    // and the ratio-1 grab is drawn at twice its size.
    const qreal ratio = pixelRatio(*std::ranges::max_element(grabs, {}, pixelRatio));
    QImage image(QSize(std::lround(rect.width() * ratio), std::lround(rect.height() * ratio)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const ScreenGrab& grab : grabs) {
        // The offset is scaled, not just the size: an area at x 1920 in a rect starting at 1800,
        // at ratio 2, lands at x 240.
        const QRectF target(QPointF(grab.area.topLeft() - rect.topLeft()) * ratio,
                            QSizeF(grab.area.size()) * ratio);
        painter.drawImage(target, grab.pixels);
    }
    return image;
}
