#pragma once

#include <QRectF>
#include <QString>

// One line of recognised text and where it lies in the image, in coordinates normalised to 0...1 on both
// axes with the origin at the bottom-left corner, so a larger y is higher up.
struct RecognizedTextLine {
    QString text;
    QRectF boundingBox;
};

// Exact, unlike QRectF's fuzzy comparison: row grouping tells apart positions one bit apart.
inline bool operator==(const RecognizedTextLine& a, const RecognizedTextLine& b) {
    const QRectF& r = a.boundingBox;
    const QRectF& s = b.boundingBox;
    return a.text == b.text && r.x() == s.x() && r.y() == s.y() && r.width() == s.width() &&
           r.height() == s.height();
}
