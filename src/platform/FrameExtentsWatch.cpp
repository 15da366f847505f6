/*
 * Watches one X11 window's _NET_FRAME_EXTENTS property through Qt's native event filter. It
 * rereads the property on each change and emits extentsChanged. Without an X11 connection or the
 * atom, nothing is read and the extents stay empty.
 */
#include "platform/FrameExtentsWatch.h"

#include "platform/X11Connection.h"

#include <QCoreApplication>
#include <QtMath>
#include <cstdlib>

FrameExtentsWatch::FrameExtentsWatch(quintptr window, qreal devicePixelRatio, QObject* parent)
    : QObject(parent), m_window(xcb_window_t(window)), m_devicePixelRatio(devicePixelRatio) {
    xcb_connection_t* connection = X11Connection::current();
    if (!connection)
        return;
    m_extentsAtom = X11Connection::atom(connection, "_NET_FRAME_EXTENTS").value_or(XCB_ATOM_NONE);
    QCoreApplication::instance()->installNativeEventFilter(this);
    readExtents(connection);
}

FrameExtentsWatch::~FrameExtentsWatch() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool FrameExtentsWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || m_extentsAtom == XCB_ATOM_NONE)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks an event sent by another client; masking it off lets such events match
    // too.
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
    if (property->window != m_window || property->atom != m_extentsAtom)
        return false;
    readExtents(X11Connection::current());
    emit extentsChanged();
    // Returns false so that Qt still handles the event itself.
    return false;
}

// Left, right, top and bottom, as the window manager writes them.
void FrameExtentsWatch::readExtents(xcb_connection_t* connection) {
    if (!connection || m_extentsAtom == XCB_ATOM_NONE)
        return;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, m_window, m_extentsAtom, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    if (!reply)
        return;
    // The property must hold four 32-bit values, 16 bytes; a shorter or missing property keeps the
    // previous extents.
    if (xcb_get_property_value_length(reply) == 4 * sizeof(uint32_t)) {
        const auto* sides = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // Each side is divided by the device pixel ratio and rounded up. QMargins takes left, top,
        // right, bottom, hence indices 0, 2, 1, 3. For example, sides 4, 4, 30, 4 at ratio 1.5
        // give left 3, top 20, right 3, bottom 3.
        const auto scaled = [this](uint32_t side) { return qCeil(side / m_devicePixelRatio); };
        m_extents = QMargins(scaled(sides[0]), scaled(sides[2]), scaled(sides[1]), scaled(sides[3]));
    }
    std::free(reply);
}
