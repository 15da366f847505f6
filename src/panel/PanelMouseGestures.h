#pragma once

#include "core/session/SessionModels.h"
#include "panel/TaskTextLayoutCache.h"

#include <QObject>
#include <QPoint>
#include <QUuid>
#include <functional>
#include <optional>

class PanelRowLayout;
class QHelpEvent;
class QMouseEvent;
class QScrollBar;
class QWidget;
class SelectionRevealAnimator;
class SessionController;

// What the pointer does in a task list: clicks select, double-clicks edit, a right click opens the
// context menu, a pressed row dragged far enough starts a drag, and links under the pointer are pointed
// at, told and opened.
class PanelMouseGestures final : public QObject {
    Q_OBJECT

public:
    // The row at a place in list coordinates, with the layout brought up to date.
    using LayoutIndexAt = std::function<std::optional<qsizetype>(double y)>;

    PanelMouseGestures(SessionController& session, const PanelRowLayout& rowLayout,
                       const SelectionRevealAnimator& selectionReveal, QScrollBar& scrollBar,
                       QWidget& viewport, LayoutIndexAt layoutIndexAt, QObject* parent = nullptr);

    // Each tells whether the list used the event; one it did not use is the scroll area's.
    bool press(const QMouseEvent* event);
    bool release(const QMouseEvent* event);
    bool doubleClick(const QMouseEvent* event);
    bool move(const QMouseEvent* event);
    void showLinkTooltip(const QHelpEvent* event);

signals:
    void taskRowTapped(const QUuid& id, bool isDoubleClick);
    void inputRowTapped();
    void contextMenuRequested(const QUuid& id, const QPoint& globalPosition);
    // `grabPoint` is where the row was pressed, in viewport coordinates.
    void taskDragStarted(const QUuid& id, TaskSection section, const QPoint& grabPoint);

private:
    std::optional<qsizetype> rowIndexAt(const QPoint& viewportPoint);
    std::optional<LinkRegion> linkRegionAt(const QPoint& viewportPoint);

    SessionController& m_session;
    const PanelRowLayout& m_rowLayout;
    const SelectionRevealAnimator& m_selectionReveal;
    QScrollBar& m_scrollBar;
    QWidget& m_viewport;
    LayoutIndexAt m_layoutIndexAt;
    std::optional<QPoint> m_pressPosition;
    std::optional<QUuid> m_pressedTaskID;
};
