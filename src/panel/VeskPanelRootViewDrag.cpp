// Dragging a task row: the drag itself and its events, handed to the row drag.
#include "core/session/SessionController.h"
#include "panel/VeskPanelRootView.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QScrollBar>

namespace {

// A type of the list's own, so that text fields of the window refuse a dragged task.
const QString taskDragMimeType = QStringLiteral("application/x-vesk-task-id");

} // namespace

void VeskPanelRootView::beginDraggingTask(const QUuid& id, TaskSection section, const QPoint& grabPoint) {
    if (!m_session.canReorderItem(id, section))
        return;
    const auto index = layoutIndexAt(grabPoint.y() + verticalScrollBar()->value());
    if (!index)
        return;
    const LayoutRow row = m_rowLayout.row(*index);
    if (row.kind != LayoutRow::Kind::task)
        return;
    setDraggedTaskID(id);
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(taskDragMimeType, uuidString(id).toUtf8());
    drag->setMimeData(data);
    // Nothing follows the pointer: the list shows the move, the row lifted in its new place. Without an
    // image Qt would draw one of its own, and without a compositor a transparent pixel shows black, so the
    // pointer carries one pixel of the list's own background.
    QPixmap nothing(1, 1);
    nothing.fill(viewport()->palette().color(viewport()->backgroundRole()));
    drag->setPixmap(nothing);
    drag->setHotSpot(QPoint(0, 0));
    m_dragAutoScroll.begin(row.height);
    drag->exec(Qt::MoveAction);
    // However the drag ended, the row is set down.
    m_dragAutoScroll.end();
    setDraggedTaskID(std::nullopt);
}

void VeskPanelRootView::setDraggedTaskID(const std::optional<QUuid>& id) {
    m_rowDrag.setDraggedTaskID(id);
}

std::optional<VeskPanelRootView::DropTarget> VeskPanelRootView::dropTargetAt(double viewportY) {
    return rowLayout().dropTargetAt(viewportY + verticalScrollBar()->value());
}

bool VeskPanelRootView::validateDrop(const DropTarget& target) const {
    return m_rowDrag.canDrop(target);
}

void VeskPanelRootView::performLiveReorder(const DropTarget& target) {
    m_rowDrag.reorderOver(target);
}

bool VeskPanelRootView::performDrop(const DropTarget& target) {
    return m_rowDrag.drop(target);
}

double VeskPanelRootView::reorderOffset(const QUuid& id) const {
    return m_rowDrag.spring().offset(id);
}

// Only rows within a page of the visible ones can be seen springing to their new places.
RowReorderSpring::Tops VeskPanelRootView::taskRowTops() {
    const double page = viewport()->height();
    const double top = verticalScrollBar()->value() - page;
    RowReorderSpring::Tops tops;
    for (const LayoutRow& row : rowLayout().rowsIn(top, top + 3 * page)) {
        if (row.kind == LayoutRow::Kind::task)
            tops.insert(row.row->as<RenderedRow::Task>()->id, row.top);
    }
    return tops;
}

void VeskPanelRootView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->source() == this && m_rowDrag.draggedTaskID() &&
        event->mimeData()->hasFormat(taskDragMimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void VeskPanelRootView::dragMoveEvent(QDragMoveEvent* event) {
    const double y = event->position().y();
    if (event->source() == this)
        m_dragAutoScroll.follow(y, viewport()->height());
    const auto target = dropTargetAt(y);
    if (!target || !validateDrop(*target)) {
        event->ignore();
        return;
    }
    performLiveReorder(*target);
    event->acceptProposedAction();
}

void VeskPanelRootView::dragLeaveEvent(QDragLeaveEvent* event) {
    m_dragAutoScroll.stop();
    QAbstractScrollArea::dragLeaveEvent(event);
}

// The list scrolled under a pointer held still: the row now under it takes the dragged one's place.
void VeskPanelRootView::reorderUnderPointer(double viewportY) {
    if (const auto target = dropTargetAt(viewportY); target && validateDrop(*target))
        performLiveReorder(*target);
}

void VeskPanelRootView::dropEvent(QDropEvent* event) {
    m_dragAutoScroll.end();
    const auto target = dropTargetAt(event->position().y());
    if (target && performDrop(*target))
        event->acceptProposedAction();
    else
        event->ignore();
}
