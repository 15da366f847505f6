#pragma once

#include <QPixmap>
#include <QRectF>
#include <QWidget>
#include <optional>

// Covers one screen: dims it, cuts the selected rectangle out of the dimming with a white outline just
// inside the hole, and reports the pointer's presses, drags and releases in global coordinates. Its whole
// area stands for `screenArea`, whatever size the window system gave it: the picture of the screen is drawn
// to fit it, and positions map through that same scale.
class ScreenSelectionView final : public QWidget {
    Q_OBJECT

public:
    ScreenSelectionView(const QRectF& screenArea, QWidget* parent);

    // The rectangle to cut out, in global coordinates; each screen shows the part that lies on it.
    void setSelectionRectInScreen(const QRectF& rect);
    // A picture of the screen to draw under the dimming, for desktops that cannot show through a
    // translucent window.
    void setBackdrop(const QPixmap& backdrop) { m_backdrop = backdrop; }

signals:
    void mousePressed(QPointF global);
    void mouseDragged(QPointF global);
    void mouseReleased(QPointF global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QRectF> holeInView() const;
    QPointF toGlobal(QPointF inView) const;
    QRectF toView(const QRectF& global) const;

    QRectF m_screenArea;
    std::optional<QRectF> m_selectionRectInScreen;
    QPixmap m_backdrop;
};
