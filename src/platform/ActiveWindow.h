#pragma once

#include <QtGlobal>
#include <optional>

class QWidget;

// The desktop's active window, so that a capture can give the focus back to the program that had it, and
// bringing one of the program's own windows to the front.
namespace ActiveWindow {

// The X11 window the window manager reports as active; nothing without X11 or a window manager.
std::optional<quint32> current();
// Whether the window is one of this program's own.
bool isOwn(quint32 window);
// Asks the window manager to activate the window.
void activate(quint32 window);
// Shows the top-level window above the others with the keys, restored first when it was minimised.
void bringToFront(QWidget* window);

} // namespace ActiveWindow
