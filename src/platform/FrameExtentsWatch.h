#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <xcb/xcb.h>

// The size the window manager gives a window's frame (_NET_FRAME_EXTENTS), and when it changes. Qt may
// learn of it late or not at all: a window manager may set it after the window is already shown. Off X11
// the extents stay empty.
class FrameExtentsWatch final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    // `window` is the X window of a top-level whose device pixels are `devicePixelRatio` to one of Qt's.
    FrameExtentsWatch(quintptr window, qreal devicePixelRatio, QObject* parent);
    ~FrameExtentsWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // In Qt's pixels; empty until the window manager has set them.
    QMargins extents() const { return m_extents; }

signals:
    void extentsChanged();

private:
    void readExtents(xcb_connection_t* connection);

    xcb_window_t m_window;
    qreal m_devicePixelRatio;
    xcb_atom_t m_extentsAtom = XCB_ATOM_NONE;
    QMargins m_extents;
};
