#include "panel/PanelKeyboardMonitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

PanelKeyboardMonitor::PanelKeyboardMonitor(QWidget* window, std::function<bool(QKeyEvent*)> wouldConsume,
                                           std::function<bool(QKeyEvent*)> onKeyDown)
    : QObject(window), m_window(window), m_wouldConsume(std::move(wouldConsume)),
      m_onKeyDown(std::move(onKeyDown)) {
    qApp->installEventFilter(this);
}

PanelKeyboardMonitor::~PanelKeyboardMonitor() {
    qApp->removeEventFilter(this);
}

bool PanelKeyboardMonitor::belongsToWindow(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && (widget == m_window || m_window->isAncestorOf(widget)) && m_window->isVisible();
}

bool PanelKeyboardMonitor::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !belongsToWindow(watched))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // An accepted override that nothing else sees delivers the key as a key press instead of firing a
        // shortcut.
        if (!m_wouldConsume(key))
            return false;
        event->accept();
        return true;
    }
    return m_onKeyDown(key);
}
