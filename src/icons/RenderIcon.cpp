// Renders the application icon's drawing to a square PNG picture for one of the icon theme's fixed sizes.
//
//   render-icon DRAWING.svg SIZE PICTURE.png
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    const int size = argc == 4 ? QByteArray(argv[2]).toInt() : 0;
    QSvgRenderer drawing(QString::fromLocal8Bit(argc == 4 ? argv[1] : ""));
    if (size <= 0 || !drawing.isValid()) {
        std::fprintf(stderr, "usage: render-icon DRAWING.svg SIZE PICTURE.png\n");
        return 2;
    }
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return picture.save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
}
