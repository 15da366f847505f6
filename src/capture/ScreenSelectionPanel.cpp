#include "capture/ScreenSelectionPanel.h"

#include "capture/ScreenSelectionView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QWindow>

namespace {

bool placesItsOwnWindows() {
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

} // namespace

ScreenSelectionPanel::ScreenSelectionPanel(QScreen* screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::BypassWindowManagerHint | Qt::NoDropShadowWindowHint),
      m_view(new ScreenSelectionView(screen->geometry(), this)) {
    setWindowTitle(QStringLiteral("Vesk Screen Selection"));
    setAttribute(Qt::WA_TranslucentBackground);
    // A modal window of the program (an open dialog, an alert) would keep the mouse from every window but
    // itself. A modal window shown later is not blocked by it; with no parent, it blocks nothing in turn,
    // not even the panels of the other screens.
    setWindowModality(Qt::WindowModal);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The window's own screen, set before it is shown: that is the output a full-screen window covers.
    create();
    windowHandle()->setScreen(screen);
    if (placesItsOwnWindows())
        setGeometry(screen->geometry());
}

void ScreenSelectionPanel::present() {
    if (placesItsOwnWindows())
        show();
    else
        showFullScreen();
    raise();
}
