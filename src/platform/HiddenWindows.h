#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>

class QObject;
class Scheduler;

// Windows the program has just hidden stay on the screen a moment longer: the display server takes them down
// when it reads the program's requests, and a compositor shows them gone only in its next frame. A picture of
// the screen taken before that may still show them.
namespace HiddenWindows {

inline constexpr std::chrono::milliseconds longestWait{100};
inline constexpr std::chrono::milliseconds longestReturn{1000};

// Runs `then` on the main queue once the windows hidden so far are off the screen: the display server has
// carried out the program's requests (a round trip on X11; Wayland's are sent when the event loop next goes
// idle) and two frames of the slowest screen have passed, never more than `longestWait`; not once `context`
// is gone.
void afterLeavingScreen(Scheduler& scheduler, const QObject* context, std::function<void()> then);

// Every window of the program on the screen: documents, small windows, file dialogs and alerts; not the
// tray icon's window, which the tray holds, nor a menu or a tooltip.
QList<QPointer<QWidget>> visibleProgramWindows();
// Takes the windows off the screen. A dialog waiting in its own event loop (an alert, a file dialog) keeps
// waiting, to be answered once it is back.
void takeOffScreen(const QList<QPointer<QWidget>>& windows);
// Puts the windows back on the screen in their order, then `keyWindow` in front of them with the keys.
void bringBack(const QList<QPointer<QWidget>>& windows, QWidget* keyWindow);
// Runs `then` on the main queue once the windows are back on the screen (the window manager has shown them),
// never later than `longestReturn`; not once `context` is gone. A window manager gives the keys to a window
// it shows: whichever window should have them is given them again then.
void afterReturningToScreen(Scheduler& scheduler, const QObject* context,
                            const QList<QPointer<QWidget>>& windows, std::function<void()> then);

} // namespace HiddenWindows
