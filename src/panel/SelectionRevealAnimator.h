#pragma once

#include "core/Scheduler.h"
#include "panel/PanelRowLayout.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUuid>
#include <optional>

class QPropertyAnimation;
class QScrollBar;
class QVariantAnimation;
class SessionController;

// Which task row shows its whole text, how its height springs open, and scrolling the selected row into
// view: once at once and once more after a delay, and again at each step of its growth.
class SelectionRevealAnimator final : public QObject {
    Q_OBJECT

public:
    using SelectionPresentationState = PanelRowLayout::SelectionPresentationState;

    // What the animator needs of the list it animates.
    class List {
    public:
        // A row's place in list coordinates, with the layout brought up to date.
        virtual std::optional<QRectF> rowRect(const SessionSelection& selection) = 0;
        virtual void scheduleRowRemeasure(const QUuid& id) = 0;
        virtual bool isShowing() const = 0;
        virtual bool isKeyboardNavigationBurstActive() const = 0;
        virtual double visibleHeight() const = 0;

    protected:
        ~List() = default;
    };

    SelectionRevealAnimator(SessionController& session, Scheduler& scheduler, const PanelRowLayout& rowLayout,
                            QScrollBar& scrollBar, List& list, QObject* parent = nullptr);

    const std::optional<QUuid>& expandedTaskID() const { return m_expandedTaskID; }
    const QHash<QUuid, SelectionPresentationState>& presentationStates() const {
        return m_presentationStates;
    }

    // Expands the row of the selected or edited task (a selected one after a short delay) and collapses the
    // one expanded before.
    void syncExpandedSelection();
    // The list's width or the expanded task's text changed: the expanded row takes the height its text wraps
    // to now, without springing.
    void refitExpandedRow();
    void scheduleReveal();
    void cancelPendingReveal();
    // Scrolls at once by the least that shows a place in list coordinates, as a reveal shows a row.
    void scrollToShow(const QRectF& rect);

private:
    void syncPresentationState(const QUuid& id, bool isSelected, bool animated);
    void animateHeight(const QUuid& id, double from, double to);
    void performReveal(bool animated);
    void followRevealedRowGrowth(const QUuid& id);
    std::optional<int> revealScrollTarget();
    std::optional<int> scrollTargetShowing(const QRectF& rect) const;

    SessionController& m_session;
    Scheduler& m_scheduler;
    const PanelRowLayout& m_rowLayout;
    QScrollBar& m_scrollBar;
    List& m_list;

    QHash<QUuid, SelectionPresentationState> m_presentationStates;
    std::optional<QUuid> m_expandedTaskID;
    QHash<QUuid, QVariantAnimation*> m_heightAnimations;

    double m_lastRevealTimestamp = 0;
    std::optional<Scheduler::Handle> m_pendingReveal;
    // The task a reveal brought into view: while its row grows, the reveal keeps its bottom in view.
    std::optional<QUuid> m_revealFollowedTaskID;
    QPointer<QPropertyAnimation> m_revealScroll;
};
