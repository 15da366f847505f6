/*
 * Reads Qt's X11 connection and interns atoms on it.
 */
#include "platform/X11Connection.h"

#include <QGuiApplication>
#include <cstdlib>

namespace X11Connection {

xcb_connection_t* current() {
    // qGuiApp is null before the application object exists, and the interface is null off X11.
    // Both cases give nullptr.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::optional<xcb_atom_t> atom(xcb_connection_t* connection, QByteArrayView name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.data()), nullptr);
    if (!reply)
        return std::nullopt;
    const xcb_atom_t atom = reply->atom;
    // xcb allocates replies with malloc, so they are released with free.
    std::free(reply);
    return atom;
}

} // namespace X11Connection
