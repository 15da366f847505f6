/*
 * Draws the line in black on white at 18 pixels, its baseline 27 pixels down a 360 by 40 image.
 */
#include "ScreenText.h"

#include <QPainter>

QImage screenWithALineOfText() {
    QImage image(360, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(8, 27, lineOnTheScreen);
    return image;
}
