#include "capture/ScreenSelectionPanel.h"

#include "capture/ScreenSelectionView.h"

#include <QHBoxLayout>
#include <QScreen>

ScreenSelectionPanel::ScreenSelectionPanel(QScreen* screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::BypassWindowManagerHint | Qt::NoDropShadowWindowHint),
      m_view(new ScreenSelectionView(this)) {
    setWindowTitle(QStringLiteral("Vesk Screen Selection"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setScreen(screen);
    setGeometry(screen->geometry());
}
