/*
 * Builds a top-level window whose content can be swapped and which is sized and kept on screen
 * through an AvailableAreaPlacement. The constructor sets the window flags and an empty layout
 * without margins; replaceContent fills it, present sizes, places and raises the window, and
 * changeEvent undoes minimising, maximising and full screen.
 */
#include "app/SmallWindow.h"

#include "platform/ActiveWindow.h"
#include "platform/AvailableAreaPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QVBoxLayout>

SmallWindow::SmallWindow(Qt::WindowType type, const QString& title, const QString& objectName,
                         Qt::WindowFlags extraFlags)
    : QWidget(nullptr,
              type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | extraFlags),
      m_placement(new AvailableAreaPlacement(this)) {
    setWindowTitle(title);
    setObjectName(objectName);
    m_placement->setResizable(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void SmallWindow::replaceContent(QWidget* content) {
    QLayout* layout = this->layout();
    // Each old item and its widget are deleted, so the window holds only the content passed in
    // last.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->addWidget(content);
}

void SmallWindow::present(const QSize& size) {
    m_placement->setPreferredSize(size);
    m_placement->setMinimumSize(size);
    // Only the first showing sets the size and centres the window on the primary screen's
    // available area; later showings keep where it was left.
    if (!m_hasBeenShown) {
        m_hasBeenShown = true;
        resize(size);
        if (const QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    // A window already on screen gets no show event to place it by.
    if (isVisible())
        m_placement->place();
    ActiveWindow::bringToFront(this);
}

void SmallWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only these three states are taken away; any other state bits are kept as they are.
    constexpr Qt::WindowStates refused = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    if (event->type() != QEvent::WindowStateChange || !(windowState() & refused))
        return;
    // After the window manager's own change is done with.
    QMetaObject::invokeMethod(
        this, [this, refused] { setWindowState(windowState() & ~refused); }, Qt::QueuedConnection);
}
