#pragma once

#include "panel/PanelRowLayout.h"
#include "panel/RowReorderSpring.h"

#include <QObject>
#include <QUuid>
#include <functional>
#include <optional>

class QVariantAnimation;
class SessionController;

// Reordering a task by dragging it: which row is dragged, its lift off the list and back, and the live
// reorder of the session as it passes over other rows, whose rows spring to their new places.
class PanelRowDrag final : public QObject {
    Q_OBJECT

public:
    using DropTarget = PanelRowLayout::DropTarget;

    // `laidOutTaskTops` gives the top of every task row in the current layout, brought up to date.
    PanelRowDrag(SessionController& session, std::function<RowReorderSpring::Tops()> laidOutTaskTops,
                 QObject* parent = nullptr);

    const std::optional<QUuid>& draggedTaskID() const { return m_draggedTaskID; }
    void setDraggedTaskID(const std::optional<QUuid>& id);
    bool canDrop(const DropTarget& target) const;
    void reorderOver(const DropTarget& target);
    // Sets the row down; answers whether the drop lands on a place the task may go.
    bool drop(const DropTarget& target);

    // What drawing needs: the row drawn lifted (it stays lifted while it is set down) and how far.
    const std::optional<QUuid>& liftedTaskID() const { return m_liftedTaskID; }
    double liftProgress() const { return m_liftProgress; }
    const RowReorderSpring& spring() const { return m_spring; }

signals:
    void repaintNeeded();

private:
    void animateLift(bool lifted);

    SessionController& m_session;
    std::function<RowReorderSpring::Tops()> m_laidOutTaskTops;
    std::optional<QUuid> m_draggedTaskID;
    std::optional<QUuid> m_liftedTaskID;
    double m_liftProgress = 0;
    QVariantAnimation* m_liftAnimation = nullptr;
    RowReorderSpring m_spring;
};
