#include "platform/HiddenWindows.h"

#include "core/Scheduler.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

// Any request with a reply: once it comes, the X server has carried out every request sent before it.
void roundTripWithX11Server() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != u"xcb" || !x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

std::chrono::milliseconds twoFrames() {
    qreal slowestRate = 60;
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->refreshRate() > 1)
            slowestRate = std::min(slowestRate, screen->refreshRate());
    }
    return std::min(HiddenWindows::longestWait, std::chrono::milliseconds(qCeil(2 * 1000 / slowestRate)));
}

} // namespace

namespace HiddenWindows {

void afterLeavingScreen(Scheduler& scheduler, const QObject* context, std::function<void()> then) {
    roundTripWithX11Server();
    scheduler.after(twoFrames(), context, std::move(then));
}

} // namespace HiddenWindows
