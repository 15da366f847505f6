#pragma once

#include <QWidget>

class QScreen;
class ScreenSelectionView;

// A borderless window over one whole screen, above every other window (panels and docks included), that
// shows the desktop through its transparent parts. On X11 the window manager is bypassed so that nothing
// moves, decorates or shrinks it to the work area. Where programs cannot place their windows (Wayland) it is
// a full-screen window on its screen, which compositors, tiling ones included, give the whole output.
class ScreenSelectionPanel final : public QWidget {
    Q_OBJECT

public:
    explicit ScreenSelectionPanel(QScreen* screen);

    void present();

    ScreenSelectionView* view() const { return m_view; }

private:
    ScreenSelectionView* m_view;
};
