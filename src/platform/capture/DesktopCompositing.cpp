#include "platform/capture/DesktopCompositing.h"

#include <QByteArray>
#include <QGuiApplication>
#include <memory>
#include <xcb/xcb.h>
// Last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace {

// The compositing manager of an X screen owns the selection _NET_WM_CM_S<screen number>.
bool hasCompositingManager(xcb_connection_t* connection, int screenNumber) {
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, name.size(), name.constData()),
                              nullptr),
        &free);
    if (!atom)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &free);
    return owner && owner->owner != XCB_NONE;
}

} // namespace

bool DesktopCompositing::isActive() {
    // Other platforms compose windows themselves. (The off-screen platform may offer an X11 interface
    // without a connection, for its graphics.)
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != u"xcb" || !x11 || !x11->display())
        return true;
    return hasCompositingManager(x11->connection(), DefaultScreen(x11->display()));
}
