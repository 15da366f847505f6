#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class FrameExtentsWatch;
class QWidget;

// Keeps a top-level window, its frame included, inside the available area of its screen (the screen less
// its panels and docks): each time the window is shown, and once more when the window manager has framed
// it and the frame's size is known. A window too large for the area is shrunk, its minimum size with it, and
// keeps the size it asks for: it gets that size back at a showing where it fits again. A size the user gives
// the window becomes the size it asks for.
class AvailableAreaPlacement final : public QObject {
    Q_OBJECT

public:
    // Watches the window, which owns it.
    explicit AvailableAreaPlacement(QWidget* window);

    // The size the window takes where its screen allows; the window's size until set.
    void setPreferredSize(const QSize& size) { m_preferredSize = size; }
    QSize preferredSize() const { return m_preferredSize; }
    // The smallest size the window may be given where its screen allows.
    void setMinimumSize(const QSize& size) { m_minimumSize = size; }
    // A window that is not resizable gets a fixed size: its preferred one, or what the screen allows.
    void setResizable(bool resizable) { m_isResizable = resizable; }
    // Whether the window is smaller than it asks to be, its screen being too small.
    bool isShrunk() const { return m_isShrunk; }

    void place();

    // The frame, moved and shrunk as little as it takes to lie inside the area.
    static QRect frameInside(const QRect& frame, const QRect& area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMargins frameMargins() const;
    void placeAgainForNewFrame();
    void watchFrame();
    bool isPlaceable() const;

    QWidget* m_window;
    QSize m_preferredSize;
    QSize m_minimumSize{0, 0};
    bool m_isResizable = true;
    bool m_isShrunk = false;
    QSize m_placedSize;
    QMargins m_knownFrameMargins;
    FrameExtentsWatch* m_frameExtentsWatch = nullptr;
};
