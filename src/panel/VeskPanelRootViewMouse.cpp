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
    if (m_session.inlineEditState() && m_session.inlineEditState()->itemID != id)
        m_session.cancelInlineEdit();
    selectTappedRow(SessionSelection::task(id));
    if (isDoubleClick)
        m_session.startEditingItem(id);
    setFocus(Qt::MouseFocusReason);
}

void VeskPanelRootView::tapInputRow() {
    selectTappedRow(SessionSelection::input());
}

// An editor covers the text of its row, so a press on it is a tap on a row that may not be selected: the
// input row left open while a task was clicked, or a task edited while the input row was selected.
void VeskPanelRootView::tapEditor(const SessionSelection& row) {
    if (m_session.selection() != row)
        selectTappedRow(row);
}

void VeskPanelRootView::selectTappedRow(const SessionSelection& row) {
    m_selectionReveal.cancelPendingReveal();
    m_contextMenuTargetItemID.reset();
    emit searchFieldResignRequested();
    m_session.select(row);
}
