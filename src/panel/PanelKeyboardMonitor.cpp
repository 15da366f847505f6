#include "panel/PanelKeyboardMonitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

PanelKeyboardMonitor::PanelKeyboardMonitor(QWidget* page, std::function<bool(QKeyEvent*)> wouldConsume,
                                           KeyHandler onKeyDown)
    : QObject(page), m_page(page), m_wouldConsume(std::move(wouldConsume)),
      m_onKeyDown(std::move(onKeyDown)) {
    qApp->installEventFilter(this);
}

PanelKeyboardMonitor::~PanelKeyboardMonitor() {
    qApp->removeEventFilter(this);
}

// Pages that are not their window's current tab are hidden, so a shown page speaks for its whole window.
QWidget* PanelKeyboardMonitor::receiverOnPage(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && m_page->isVisible() && widget->window() == m_page->window() ? widget : nullptr;
}

bool PanelKeyboardMonitor::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    QWidget* receiver = receiverOnPage(watched);
    if (!receiver)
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
    return m_onKeyDown(receiver, key);
}
