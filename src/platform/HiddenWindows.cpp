#include "platform/HiddenWindows.h"

#include "core/Scheduler.h"
#include "platform/ActiveWindow.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>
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

bool isBackOnScreen(const QPointer<QWidget>& window) {
    return !window || !window->isVisible() || (window->windowHandle() && window->windowHandle()->isExposed());
}

// Runs its work once, when every window is shown or at the deadline, whichever comes first.
class ReturnWatch final : public QObject {
public:
    ReturnWatch(const QList<QPointer<QWidget>>& windows, std::function<void()> then)
        : m_windows(windows), m_then(std::move(then)) {
        for (const QPointer<QWidget>& window : windows) {
            if (window && window->windowHandle())
                window->windowHandle()->installEventFilter(this);
        }
    }
    void finishIfBack() {
        if (std::all_of(m_windows.begin(), m_windows.end(), isBackOnScreen))
            finish();
    }
    void finish() {
        if (!m_then)
            return;
        const std::function<void()> then = std::exchange(m_then, nullptr);
        deleteLater();
        then();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose)
            QMetaObject::invokeMethod(this, &ReturnWatch::finishIfBack, Qt::QueuedConnection);
        return false;
    }

private:
    QList<QPointer<QWidget>> m_windows;
    std::function<void()> m_then;
};

} // namespace

namespace HiddenWindows {

void afterLeavingScreen(Scheduler& scheduler, const QObject* context, std::function<void()> then) {
    roundTripWithX11Server();
    scheduler.after(twoFrames(), context, std::move(then));
}

} // namespace HiddenWindows

namespace HiddenWindows {

QList<QPointer<QWidget>> visibleProgramWindows() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        const bool isProgramWindow = type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
        // Taken off the screen, the tray icon would leave the tray, which need not take it back.
        if (window->isVisible() && isProgramWindow && !window->inherits("QSystemTrayIconSys"))
            windows.append(window);
    }
    return windows;
}

// QDialog's own hiding ends the event loop of a dialog that waits in one, as if it had been answered;
// QWidget's leaves it waiting.
void takeOffScreen(const QList<QPointer<QWidget>>& windows) {
    for (const QPointer<QWidget>& window : windows) {
        if (window)
            window->QWidget::setVisible(false);
    }
}

void bringBack(const QList<QPointer<QWidget>>& windows, QWidget* keyWindow) {
    for (const QPointer<QWidget>& window : windows) {
        if (window && window != keyWindow)
            window->QWidget::setVisible(true);
    }
    if (keyWindow && windows.contains(keyWindow)) {
        keyWindow->QWidget::setVisible(true);
        ActiveWindow::bringToFront(keyWindow);
    }
}

void afterReturningToScreen(Scheduler& scheduler, const QObject* context,
                            const QList<QPointer<QWidget>>& windows, std::function<void()> then) {
    auto* watch =
        new ReturnWatch(windows, [context = QPointer<const QObject>(context), then = std::move(then)] {
            if (context)
                then();
        });
    QObject::connect(context, &QObject::destroyed, watch, &QObject::deleteLater);
    scheduler.after(longestReturn, watch, [watch] { watch->finish(); });
    // They may be back already.
    QMetaObject::invokeMethod(watch, &ReturnWatch::finishIfBack, Qt::QueuedConnection);
}

} // namespace HiddenWindows
