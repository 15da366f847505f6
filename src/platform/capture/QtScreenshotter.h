#pragma once

#include "platform/capture/Screenshotter.h"

#include <QList>

// Reads the rectangle from every screen under it and joins the grabs into one image.
class QtScreenshotter final : public Screenshotter {
public:
    static constexpr long noScreenUnderRegion = 1;

    QImage captureImage(const QRect& rect) override;

    // What one screen showed of the rectangle: the area in global coordinates and the pixels read there.
    struct ScreenGrab {
        QRect area;
        QImage pixels;
    };
    // The grabs placed into one image of `rect`, at the finest pixel density among them; what no grab
    // covers (a gap between screens of different sizes) is white, which reads as blank paper rather than
    // as a dark background.
    static QImage joined(const QRect& rect, const QList<ScreenGrab>& grabs);
};
