// The context menu of a task row and reordering tasks by dragging them.
#include "core/session/SessionController.h"
#include "panel/PanelGeometry.h"
#include "panel/VeskPanelRootView.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVariantAnimation>

void VeskPanelRootView::addMenuItem(QMenu& menu, const QString& title, bool enabled,
                                    std::function<void()> action) {
    QAction* item = menu.addAction(title);
    item->setEnabled(enabled);
    connect(item, &QAction::triggered, this, [this, action = std::move(action)] {
        m_contextMenuTargetItemID.reset();
        emit searchFieldResignRequested();
        action();
        viewport()->update();
    });
}

std::unique_ptr<QMenu> VeskPanelRootView::taskContextMenu(const QUuid& id) {
    auto menu = std::make_unique<QMenu>(this);
    SessionController& session = m_session;
    const auto addMove = [&](TaskSection destination) {
        switch (destination) {
        case TaskSection::working:
            addMenuItem(*menu, QStringLiteral("Move to Next"), session.canMoveItemToNext(id),
                        [&session, id] { session.moveItemToNext(id); });
            break;
        case TaskSection::inbox:
            addMenuItem(*menu, QStringLiteral("Move to Pending"), session.canMoveItemToPending(id),
                        [&session, id] { session.moveItemToPending(id); });
            break;
        case TaskSection::completed:
            addMenuItem(*menu, QStringLiteral("Move to Done"), session.canMoveItemToDone(id),
                        [&session, id] { session.moveItemToDone(id); });
            break;
        }
    };
    if (const auto section = session.section(id)) {
        for (TaskSection destination : allTaskSections) {
            if (destination != *section)
                addMove(destination);
        }
    }
    menu->addSeparator();
    addMenuItem(*menu, QStringLiteral("Open Link"), session.canOpenFirstLink(id),
                [&session, id] { session.openFirstLink(id); });
    menu->addSeparator();
    addMenuItem(*menu, QStringLiteral("Cut"), session.canCutItem(id),
                [&session, id] { session.cutItemToPasteboard(id); });
    addMenuItem(*menu, QStringLiteral("Copy"), session.canCopyItem(id),
                [&session, id] { session.copyItemToPasteboard(id); });
    addMenuItem(*menu, QStringLiteral("Paste"), session.canPasteItemFromClipboard(), [&session, id] {
        session.select(SessionSelection::task(id));
        session.pasteItemFromPasteboard();
    });
    menu->addSeparator();
    addMenuItem(*menu, QStringLiteral("Edit"), session.canEditItem(id), [&session, id] {
        session.select(SessionSelection::task(id));
        session.startEditingItem(id);
    });
    addMenuItem(*menu, QStringLiteral("Delete"), session.canDeleteItem(id),
                [&session, id] { session.deleteItem(id); });
    return menu;
}

void VeskPanelRootView::handleContextMenuPress(const QUuid& id) {
    if (m_session.selection() != SessionSelection::task(id))
        m_contextMenuTargetItemID = id;
    viewport()->update();
}

void VeskPanelRootView::openContextMenu(const QUuid& id, const QPoint& globalPosition) {
    handleContextMenuPress(id);
    const std::unique_ptr<QMenu> menu = taskContextMenu(id);
    menu->exec(globalPosition);
}

bool VeskPanelRootView::eventFilter(QObject* watched, QEvent* event) {
    // Closing any menu of the application ends the context-menu target outline.
    if (event->type() == QEvent::Hide && qobject_cast<QMenu*>(watched) && m_contextMenuTargetItemID) {
        m_contextMenuTargetItemID.reset();
        viewport()->update();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// MARK: - Dragging

namespace {

// A type of the list's own, so that text fields of the window refuse a dragged task.
const QString taskDragMimeType = QStringLiteral("application/x-vesk-task-id");

constexpr int reorderSpringMilliseconds = 220;

// A stiff spring: quick, and barely past its mark.
QEasingCurve reorderSpringCurve() {
    QEasingCurve curve(QEasingCurve::OutBack);
    curve.setOvershoot(0.4);
    return curve;
}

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
    if (id == m_draggedTaskID)
        return;
    m_draggedTaskID = id;
    animateDragLift(id.has_value());
    viewport()->update();
}

void VeskPanelRootView::animateDragLift(bool lifted) {
    if (lifted)
        m_liftedTaskID = m_draggedTaskID;
    delete m_liftAnimation;
    m_liftAnimation = new QVariantAnimation(this);
    m_liftAnimation->setStartValue(m_liftProgress);
    m_liftAnimation->setEndValue(lifted ? 1.0 : 0.0);
    m_liftAnimation->setDuration(160);
    m_liftAnimation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_liftAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_liftProgress = value.toDouble();
        viewport()->update();
    });
    connect(m_liftAnimation, &QVariantAnimation::finished, this, [this, lifted] {
        if (!lifted)
            m_liftedTaskID.reset();
    });
    m_liftAnimation->start();
}

std::optional<VeskPanelRootView::DropTarget> VeskPanelRootView::dropTargetAt(double viewportY) {
    layoutRows();
    return m_rowLayout.dropTargetAt(viewportY + verticalScrollBar()->value());
}

bool VeskPanelRootView::validateDrop(const DropTarget& target) const {
    return m_draggedTaskID && m_session.canReorderItem(*m_draggedTaskID, target.section);
}

void VeskPanelRootView::performLiveReorder(const DropTarget& target) {
    if (!m_draggedTaskID || *m_draggedTaskID == target.id ||
        !m_session.canReorderItem(*m_draggedTaskID, target.section))
        return;
    const IdList& ids = m_session.itemIDs(target.section);
    const qsizetype targetIndex = ids.indexOf(target.id);
    const qsizetype draggedIndex = ids.indexOf(*m_draggedTaskID);
    if (targetIndex < 0 || draggedIndex < 0)
        return;
    const bool after = target.yInRow > target.rowHeight * 0.5;
    qsizetype destination = after ? targetIndex + 1 : targetIndex;
    if (draggedIndex < destination)
        --destination;
    if (destination == draggedIndex)
        return;
    QHash<QUuid, double> drawnTops = taskRowTops();
    for (auto it = drawnTops.begin(); it != drawnTops.end(); ++it)
        it.value() += reorderOffset(it.key());
    m_session.reorderItem(*m_draggedTaskID, target.section, destination, true);
    springRowsFrom(drawnTops);
}

QHash<QUuid, double> VeskPanelRootView::taskRowTops() {
    QHash<QUuid, double> tops;
    for (const LayoutRow& row : layoutRows()) {
        if (row.kind == LayoutRow::Kind::task)
            tops.insert(row.row->as<RenderedRow::Task>()->id, row.top);
    }
    return tops;
}

double VeskPanelRootView::reorderOffset(const QUuid& id) const {
    return m_reorderStartOffsets.value(id) * m_reorderProgress;
}

// Each row starts where it was drawn and springs to its new place; a reorder while rows are still
// moving starts them from wherever they have got to.
void VeskPanelRootView::springRowsFrom(const QHash<QUuid, double>& drawnTops) {
    m_reorderStartOffsets.clear();
    for (const auto& [id, top] : taskRowTops().asKeyValueRange()) {
        const double offset = drawnTops.value(id, top) - top;
        if (std::abs(offset) > 0.5)
            m_reorderStartOffsets.insert(id, offset);
    }
    delete m_reorderAnimation;
    m_reorderAnimation = new QVariantAnimation(this);
    m_reorderAnimation->setStartValue(1.0);
    m_reorderAnimation->setEndValue(0.0);
    m_reorderAnimation->setDuration(reorderSpringMilliseconds);
    m_reorderAnimation->setEasingCurve(reorderSpringCurve());
    connect(m_reorderAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_reorderProgress = value.toDouble();
        viewport()->update();
    });
    m_reorderProgress = 1;
    m_reorderAnimation->start();
}

bool VeskPanelRootView::performDrop(const DropTarget& target) {
    const bool performed = m_draggedTaskID && *m_draggedTaskID != target.id &&
                           m_session.canReorderItem(*m_draggedTaskID, target.section);
    setDraggedTaskID(std::nullopt);
    return performed;
}

void VeskPanelRootView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->source() == this && m_draggedTaskID && event->mimeData()->hasFormat(taskDragMimeType))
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
