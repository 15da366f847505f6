#include "app/AppIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace AppIcons {

namespace {

void drawChecklist(QPainter& painter, const QRectF& area, const QColor& color) {
    const double unit = area.height() / 18.0;
    QPen pen(color, 1.6 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    for (int row = 0; row < 3; ++row) {
        const double y = area.top() + (4 + row * 5) * unit;
        QPainterPath tick;
        tick.moveTo(area.left() + 1.5 * unit, y);
        tick.lineTo(area.left() + 3 * unit, y + 1.5 * unit);
        tick.lineTo(area.left() + 5.5 * unit, y - 1.5 * unit);
        painter.drawPath(tick);
        painter.drawLine(QPointF(area.left() + 8 * unit, y), QPointF(area.right() - 1 * unit, y));
    }
}

} // namespace

QIcon menuBarIcon(const QString& title, const QColor& color) {
    const int height = 36;
    QFont font;
    font.setPixelSize(24);
    font.setStyleHint(QFont::Monospace);
    const int textWidth = QFontMetrics(font).horizontalAdvance(title);
    QPixmap pixmap(height + textWidth + 2, height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    drawChecklist(painter, QRectF(0, 0, height, height), color);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(height, 0, textWidth + 2, height), Qt::AlignLeft | Qt::AlignVCenter, title);
    return QIcon(pixmap);
}

QPixmap icon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, size);
    gradient.setColorAt(0, QColor(94, 92, 230));
    gradient.setColorAt(1, QColor(10, 132, 255));
    QPainterPath background;
    background.addRoundedRect(QRectF(0, 0, size, size), size * 0.225, size * 0.225);
    painter.fillPath(background, gradient);
    drawChecklist(painter, QRectF(size * 0.2, size * 0.2, size * 0.6, size * 0.6), Qt::white);
    return pixmap;
}

} // namespace AppIcons
