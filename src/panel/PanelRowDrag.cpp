/*
 * Tracks the one task being dragged, animates its lift, and reorders the session live as the
 * pointer crosses other rows. setDraggedTaskID starts and ends a drag. Each reorderOver moves the
 * task in the session and hands the spring the row tops as drawn before and as laid out after, so
 * the other rows glide to their new places. drop clears the drag and reports whether it landed on
 * an allowed row.
 */
#include "panel/PanelRowDrag.h"

#include "core/session/SessionController.h"

#include <QVariantAnimation>
#include <utility>

PanelRowDrag::PanelRowDrag(SessionController& session,
                           std::function<RowReorderSpring::Tops()> laidOutTaskTops, QObject* parent)
    : QObject(parent), m_session(session), m_laidOutTaskTops(std::move(laidOutTaskTops)) {
    connect(&m_spring, &RowReorderSpring::moved, this, &PanelRowDrag::repaintNeeded);
}

void PanelRowDrag::setDraggedTaskID(const std::optional<QUuid>& id) {
    if (id == m_draggedTaskID)
        return;
    m_draggedTaskID = id;
    animateLift(id.has_value());
    emit repaintNeeded();
}

void PanelRowDrag::animateLift(bool lifted) {
    if (lifted)
        m_liftedTaskID = m_draggedTaskID;
    // Replacing the running animation starts the new one from the current m_liftProgress, so a
    // lift reversed midway turns back smoothly instead of jumping.
    delete m_liftAnimation;
    m_liftAnimation = new QVariantAnimation(this);
    m_liftAnimation->setStartValue(m_liftProgress);
    m_liftAnimation->setEndValue(lifted ? 1.0 : 0.0);
    m_liftAnimation->setDuration(160);
    m_liftAnimation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_liftAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_liftProgress = value.toDouble();
        emit repaintNeeded();
    });
    // The lifted ID is cleared only when a set-down finishes, so the row stays drawn lifted while
    // it settles.
    connect(m_liftAnimation, &QVariantAnimation::finished, this, [this, lifted] {
        if (!lifted)
            m_liftedTaskID.reset();
    });
    m_liftAnimation->start();
}

bool PanelRowDrag::canDrop(const DropTarget& target) const {
    return m_draggedTaskID && m_session.canReorderItem(*m_draggedTaskID, target.section);
}

// The dragged task goes before the row under the pointer, or after it from the row's lower half.
void PanelRowDrag::reorderOver(const DropTarget& target) {
    if (!canDrop(target) || *m_draggedTaskID == target.id)
        return;
    const IdList& ids = m_session.itemIDs(target.section);
    const qsizetype targetIndex = ids.indexOf(target.id);
    const qsizetype draggedIndex = ids.indexOf(*m_draggedTaskID);
    if (targetIndex < 0 || draggedIndex < 0)
        return;
    // Example: dragged at index 1, target at index 3 pressed in its lower half gives 4, then 3
    // once the dragged row's own slot is discounted. Target 2 in its upper half gives 2, then 1,
    // which equals draggedIndex, so nothing moves.
    const bool after = target.yInRow > target.rowHeight * 0.5;
    qsizetype destination = after ? targetIndex + 1 : targetIndex;
    if (draggedIndex < destination)
        --destination;
    if (destination == draggedIndex)
        return;
    // Tops are read before the reorder because m_laidOutTaskTops reports the layout after it; the
    // spring animates from one to the other.
    const RowReorderSpring::Tops drawnTops = m_spring.drawnTops(m_laidOutTaskTops());
    m_session.reorderItem(*m_draggedTaskID, target.section, destination, true);
    m_spring.springFrom(drawnTops, m_laidOutTaskTops());
}

bool PanelRowDrag::drop(const DropTarget& target) {
    // Worked out before the drag is cleared, since canDrop needs m_draggedTaskID; a drop on the
    // row's own place counts as not performed.
    const bool performed = canDrop(target) && *m_draggedTaskID != target.id;
    setDraggedTaskID(std::nullopt);
    return performed;
}
