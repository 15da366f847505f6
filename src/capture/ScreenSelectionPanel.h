#pragma once

#include <QWidget>

class QScreen;
class ScreenSelectionView;

// A borderless window over one whole screen, above every other window (panels and docks included), that
// shows the desktop through its transparent parts. The window manager is bypassed so that nothing moves,
// decorates or shrinks it to the work area.
class ScreenSelectionPanel final : public QWidget {
    Q_OBJECT

public:
    explicit ScreenSelectionPanel(QScreen* screen);

    ScreenSelectionView* view() const { return m_view; }

private:
    ScreenSelectionView* m_view;
};
