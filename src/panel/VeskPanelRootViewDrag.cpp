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

void VeskPanelRootView::beginDraggingTask(const QUuid& id, TaskSection section) {
    if (!m_session.canReorderItem(id, section))
        return;
    setDraggedTaskID(id);
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(taskDragMimeType, uuidString(id).toUtf8());
    drag->setMimeData(data);
    QPixmap clear(1, 1);
    clear.fill(Qt::transparent);
    drag->setPixmap(clear);
    drag->exec(Qt::MoveAction);
    // However the drag ended, the row is set down.
    setDraggedTaskID(std::nullopt);
}

void VeskPanelRootView::setDraggedTaskID(const std::optional<QUuid>& id) {
    m_rowDrag.setDraggedTaskID(id);
}

std::optional<VeskPanelRootView::DropTarget> VeskPanelRootView::dropTargetAt(double viewportY) {
    layoutRows();
    return m_rowLayout.dropTargetAt(viewportY + verticalScrollBar()->value());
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

RowReorderSpring::Tops VeskPanelRootView::taskRowTops() {
    RowReorderSpring::Tops tops;
    for (const LayoutRow& row : layoutRows()) {
        if (row.kind == LayoutRow::Kind::task)
            tops.insert(row.row->as<RenderedRow::Task>()->id, row.top);
    }
    return tops;
}

void VeskPanelRootView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->source() == this && m_rowDrag.draggedTaskID() && event->mimeData()->hasFormat(taskDragMimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void VeskPanelRootView::dragMoveEvent(QDragMoveEvent* event) {
    const auto target = dropTargetAt(event->position().y());
    if (!target || !validateDrop(*target)) {
        event->ignore();
        return;
    }
    performLiveReorder(*target);
    event->acceptProposedAction();
}

void VeskPanelRootView::dropEvent(QDropEvent* event) {
    const auto target = dropTargetAt(event->position().y());
    if (target && performDrop(*target))
        event->acceptProposedAction();
    else
        event->ignore();
}
