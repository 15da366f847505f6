// Reordering tasks by dragging them: the lifted row, the live reorder and the spring of the rows it moves.
#include "core/session/SessionController.h"
#include "panel/VeskPanelRootView.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QVariantAnimation>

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
