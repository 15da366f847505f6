#include "platform/ActiveWindow.h"

#include "platform/X11Connection.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

namespace ActiveWindow {

namespace {

xcb_window_t rootWindow(xcb_connection_t* xcb) {
    return xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
}

} // namespace

std::optional<quint32> current() {
    xcb_connection_t* xcb = X11Connection::current();
    const auto atom = xcb ? X11Connection::atom(xcb, "_NET_ACTIVE_WINDOW") : std::nullopt;
    if (!atom)
        return std::nullopt;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        xcb, xcb_get_property(xcb, 0, rootWindow(xcb), *atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<quint32> window;
    if (xcb_get_property_value_length(reply) >= int(sizeof(xcb_window_t)))
        window = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
    free(reply);
    return window && *window != XCB_WINDOW_NONE ? window : std::nullopt;
}

bool isOwn(quint32 window) {
    const auto windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [window](const QWindow* own) { return own->winId() == window; });
}

void activate(quint32 window) {
    xcb_connection_t* xcb = X11Connection::current();
    const auto atom = xcb ? X11Connection::atom(xcb, "_NET_ACTIVE_WINDOW") : std::nullopt;
    if (!atom)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = *atom;
    message.data.data32[0] = 2; // the request comes from a pager-like tool, on the user's behalf
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(xcb, 0, rootWindow(xcb),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(xcb);
}

// A minimised window is unmapped: Qt would show it and wait for a mapping that never comes before activating
// it, so the minimised state goes first. Qt learns of a minimising on a later turn of its event loop, though,
// so the window manager is asked too, as a taskbar asks it: that restores the window whatever Qt knows yet.
void bringToFront(QWidget* window) {
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    if (const WId id = window->internalWinId())
        activate(quint32(id));
}

} // namespace ActiveWindow
