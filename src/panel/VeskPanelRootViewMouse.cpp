// The pointer's events, as the list's mouse gestures read them, and what a tap does to the list.
#include "core/session/SessionController.h"
#include "panel/VeskPanelRootView.h"

#include <QHelpEvent>
#include <QMouseEvent>

void VeskPanelRootView::mousePressEvent(QMouseEvent* event) {
    if (!m_mouseGestures.press(event))
        QAbstractScrollArea::mousePressEvent(event);
}

void VeskPanelRootView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_mouseGestures.release(event))
        QAbstractScrollArea::mouseReleaseEvent(event);
}

void VeskPanelRootView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!m_mouseGestures.doubleClick(event))
        QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void VeskPanelRootView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_mouseGestures.move(event))
        QAbstractScrollArea::mouseMoveEvent(event);
}

bool VeskPanelRootView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QAbstractScrollArea::viewportEvent(event);
    m_mouseGestures.showLinkTooltip(static_cast<QHelpEvent*>(event));
    return true;
}

void VeskPanelRootView::tapTaskRow(const QUuid& id, bool isDoubleClick) {
    m_selectionReveal.cancelPendingReveal();
    m_contextMenuTargetItemID.reset();
    emit searchFieldResignRequested();
    if (m_session.inlineEditState() && m_session.inlineEditState()->itemID != id)
        m_session.cancelInlineEdit();
    m_session.select(SessionSelection::task(id));
    if (isDoubleClick)
        m_session.startEditingItem(id);
    setFocus(Qt::MouseFocusReason);
}

void VeskPanelRootView::tapInputRow() {
    m_selectionReveal.cancelPendingReveal();
    emit searchFieldResignRequested();
    m_session.select(SessionSelection::input());
}
