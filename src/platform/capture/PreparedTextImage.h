#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>

// A screen image made the way text recognition reads best: dark letters on a light page, lines some 23
// pixels tall, no window border along its edges, a margin of blank page all round. Screen text is often light
// on dark, and usually smaller than the recognizer was trained on.
class PreparedTextImage {
public:
    explicit PreparedTextImage(const QImage& source);

    // Grey, 8 bits per pixel.
    const QImage& image() const { return m_image; }
    // Pixels per inch of the prepared image: screen density times the enlargement, so that recognition does
    // not have to guess it.
    int resolution() const;
    // A box of the prepared image as a rectangle of the source image normalised to 0...1, origin at the
    // bottom-left, y up.
    QRectF normalizedBox(const QRect& box) const;

    // How much lines whose tallest letters stand `lineHeight` pixels above their baseline are enlarged.
    static qreal enlargementFor(int lineHeight);

    static constexpr int margin = 10;

private:
    QImage m_image;
    qreal m_scale = 1;
    // Where the source lies in the prepared image.
    QRect m_content;
};
