/*
 * Dims one screen with the selection cut out and turns left-button presses, drags and releases
 * into global points. A point maps out with toGlobal and a rectangle maps in with toView, both by
 * the ratio of the widget's size to screenArea, so the two undo each other. The selection is kept
 * in global coordinates and only converted when painted.
 */
#include "capture/ScreenSelectionView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor dimming = QColor::fromRgbF(0, 0, 0, 0.32f);
const QColor outline = QColor::fromRgbF(1, 1, 1, 0.95f);
constexpr qreal outlineWidth = 2;

} // namespace

ScreenSelectionView::ScreenSelectionView(const QRectF& screenArea, QWidget* parent)
    : QWidget(parent), m_screenArea(screenArea) {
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
    // The two rectangles are filled with QPainterPath's default odd-even rule, so the hole, which
    // lies inside rect(), is left out of the fill.
    dimmed.addRect(rect());
    if (hole)
        dimmed.addRect(*hole);
    painter.fillPath(dimmed, dimming);
    if (!hole)
        return;
    painter.setPen(QPen(outline, outlineWidth));
    // The pen straddles the path, so shrinking the rectangle by half the width keeps the outline
    // inside the hole: a hole from x 10 to 50 is drawn at 11 to 49 and its line covers 10 to 12
    // and 48 to 50.
    const qreal inset = outlineWidth / 2;
    painter.drawRect(hole->adjusted(inset, inset, -inset, -inset));
}

// The selection's part on this screen, in view coordinates; nothing when it lies elsewhere.
std::optional<QRectF> ScreenSelectionView::holeInView() const {
    // A selection that spans several screens is clipped to this view, so each screen draws only
    // its own piece.
    if (!m_selectionRectInScreen || !m_screenArea.intersects(*m_selectionRectInScreen))
        return std::nullopt;
    const QRectF hole = toView(*m_selectionRectInScreen).intersected(rect());
    if (hole.isEmpty())
        return std::nullopt;
    return hole;
}

QPointF ScreenSelectionView::toGlobal(QPointF inView) const {
    // A screen at global x 1920, 2560 wide, in a view 1280 wide maps view x 640 to 1920 + 640 *
    // 2560 / 1280 = 3200.
    return m_screenArea.topLeft() + QPointF(inView.x() * m_screenArea.width() / width(),
                                            inView.y() * m_screenArea.height() / height());
}

QRectF ScreenSelectionView::toView(const QRectF& global) const {
    const qreal scaleX = width() / m_screenArea.width();
    const qreal scaleY = height() / m_screenArea.height();
    const QPointF topLeft = global.topLeft() - m_screenArea.topLeft();
    return QRectF(topLeft.x() * scaleX, topLeft.y() * scaleY, global.width() * scaleX,
                  global.height() * scaleY);
}

void ScreenSelectionView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit mousePressed(toGlobal(event->position()));
}

void ScreenSelectionView::mouseMoveEvent(QMouseEvent* event) {
    // A move reports the buttons held rather than one that changed, so buttons() is tested here
    // while press and release test button().
    if (event->buttons() & Qt::LeftButton)
        emit mouseDragged(toGlobal(event->position()));
}

void ScreenSelectionView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit mouseReleased(toGlobal(event->position()));
}
