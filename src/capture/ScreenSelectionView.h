#pragma once

#include <QPixmap>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

// Covers one screen: dims it, cuts the selected rectangle out of the dimming with a white outline just
// inside the hole, and reports the pointer's presses, drags and releases in global coordinates.
class ScreenSelectionView final : public QWidget {
    Q_OBJECT

public:
    explicit ScreenSelectionView(QWidget* parent);

    std::function<void(QPointF)> onMouseDown;
    std::function<void(QPointF)> onMouseDragged;
    std::function<void(QPointF)> onMouseUp;

    // The rectangle to cut out, in global coordinates; each screen shows the part that lies on it.
    void setSelectionRectInScreen(const QRectF& rect);
    // A picture of the screen to draw under the dimming, for desktops that cannot show through a
    // translucent window.
    void setBackdrop(const QPixmap& backdrop) { m_backdrop = backdrop; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QRectF> holeInView() const;

    std::optional<QRectF> m_selectionRectInScreen;
    QPixmap m_backdrop;
};
