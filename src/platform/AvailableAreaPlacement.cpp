#include "platform/AvailableAreaPlacement.h"

#include "platform/FrameExtentsWatch.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

AvailableAreaPlacement::AvailableAreaPlacement(QWidget* window)
    : QObject(window), m_window(window), m_preferredSize(window->size()) {
    window->installEventFilter(this);
}

QRect AvailableAreaPlacement::frameInside(const QRect& frame, const QRect& area) {
    const QSize size = frame.size().boundedTo(area.size());
    const QPoint topLeft(std::clamp(frame.left(), area.left(), area.left() + area.width() - size.width()),
                         std::clamp(frame.top(), area.top(), area.top() + area.height() - size.height()));
    return QRect(topLeft, size);
}

// Zero until the window manager has framed the window. Its own word on the frame's size comes first: Qt's
// idea of the frame can stay empty after it, or keep what Qt made of a frame window the window manager was
// still sizing, a frame smaller than the window inside it, which is no frame at all.
QMargins AvailableAreaPlacement::frameMargins() const {
    if (m_frameExtentsWatch && !m_frameExtentsWatch->extents().isNull())
        return m_frameExtentsWatch->extents();
    const QRect frame = m_window->frameGeometry();
    const QRect content = m_window->geometry();
    if (!frame.contains(content))
        return {};
    return QMargins(content.left() - frame.left(), content.top() - frame.top(),
                    frame.right() - content.right(), frame.bottom() - content.bottom());
}

// A maximised or full-screen window is the window manager's to place, and a minimised one is out of sight.
bool AvailableAreaPlacement::isPlaceable() const {
    return !(m_window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void AvailableAreaPlacement::place() {
    if (!isPlaceable())
        return;
    const QMargins margins = frameMargins();
    // Around the content's place, which holds whatever Qt makes of the frame.
    const QRect wanted = QRect(m_window->geometry().topLeft(), m_preferredSize).marginsAdded(margins);
    const QScreen* screen = QGuiApplication::screenAt(wanted.center());
    if (!screen)
        screen = m_window->screen();
    const QRect frame = frameInside(wanted, screen->availableGeometry());
    const QSize size = frame.size().shrunkBy(margins);
    m_isShrunk = size != m_preferredSize;
    m_placedSize = size;
    if (m_isResizable) {
        m_window->setMinimumSize(m_minimumSize.boundedTo(size));
    } else {
        m_window->setFixedSize(size);
    }
    // The content's own place, which holds whether or not Qt knows the frame yet.
    m_window->setGeometry(QRect(frame.topLeft() + QPoint(margins.left(), margins.top()), size));
}

// Placed again once the frame's size is known: the window manager frames a window before it shows it, but
// moves its content only when the frame fits where the window asked to be.
void AvailableAreaPlacement::placeAgainForNewFrame() {
    if (const QMargins margins = frameMargins(); margins != m_knownFrameMargins) {
        m_knownFrameMargins = margins;
        place();
    }
}

// The frame's size comes with the window's showing, or after it from some window managers, then in no event
// of Qt's own: the window is placed again when the window manager tells it.
void AvailableAreaPlacement::watchFrame() {
    QWindow* handle = m_window->windowHandle();
    if (!handle || m_frameExtentsWatch)
        return;
    handle->installEventFilter(this);
    m_frameExtentsWatch = new FrameExtentsWatch(m_window->winId(), handle->devicePixelRatio(), this);
    connect(m_frameExtentsWatch, &FrameExtentsWatch::extentsChanged, this,
            &AvailableAreaPlacement::placeAgainForNewFrame, Qt::QueuedConnection);
}

bool AvailableAreaPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window->windowHandle() && event->type() == QEvent::Expose) {
        placeAgainForNewFrame();
        return false;
    }
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        watchFrame();
        place();
        break;
    case QEvent::Move:
        placeAgainForNewFrame();
        break;
    case QEvent::Resize:
        // Not a size given here: the user's.
        if (m_window->isVisible() && isPlaceable() && m_window->size() != m_placedSize) {
            m_preferredSize = m_window->size();
            m_placedSize = m_preferredSize;
            m_isShrunk = false;
        }
        break;
    default:
        break;
    }
    return false;
}
