#include "capture/ScreenSelectionView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor dimming = QColor::fromRgbF(0, 0, 0, 0.32f);
const QColor outline = QColor::fromRgbF(1, 1, 1, 0.95f);
constexpr qreal outlineWidth = 2;

} // namespace

ScreenSelectionView::ScreenSelectionView(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ScreenSelectionView::setSelectionRectInScreen(const QRectF& rect) {
    m_selectionRectInScreen = rect;
    update();
}

void ScreenSelectionView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_backdrop.isNull())
        painter.drawPixmap(rect(), m_backdrop);
    const std::optional<QRectF> hole = holeInView();
    // Everything but the hole is dimmed, so the hole stays clear (or shows the backdrop undimmed).
    QPainterPath dimmed;
    dimmed.addRect(rect());
    if (hole)
        dimmed.addRect(*hole);
    painter.fillPath(dimmed, dimming);
    if (!hole)
        return;
    painter.setPen(QPen(outline, outlineWidth));
    const qreal inset = outlineWidth / 2;
    painter.drawRect(hole->adjusted(inset, inset, -inset, -inset));
}

// The selection's part on this screen, in view coordinates; nothing when it lies elsewhere.
std::optional<QRectF> ScreenSelectionView::holeInView() const {
    if (!m_selectionRectInScreen)
        return std::nullopt;
    const QRectF screenArea(mapToGlobal(QPoint(0, 0)), size());
    if (!screenArea.intersects(*m_selectionRectInScreen))
        return std::nullopt;
    const QRectF hole = m_selectionRectInScreen->translated(-screenArea.topLeft()).intersected(rect());
    if (hole.isEmpty())
        return std::nullopt;
    return hole;
}

void ScreenSelectionView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit mousePressed(event->globalPosition());
}

void ScreenSelectionView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        emit mouseDragged(event->globalPosition());
}

void ScreenSelectionView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit mouseReleased(event->globalPosition());
}
