/*
 * Keeps one task row expanded to show its whole text and scrolls the selected row into view.
 * syncExpandedSelection decides which row is expanded: an edited item at once, a selected task
 * after a delay. syncPresentationState records that row's height, which animateHeight springs
 * open, remeasuring the row through List at each step. scheduleReveal scrolls to the selection on
 * the next post and again after a delay, and followRevealedRowGrowth retargets that scroll while
 * the followed row grows. Every scroll position comes from scrollTargetShowing, the least
 * scroll-bar movement that shows a rectangle.
 */
#include "panel/SelectionRevealAnimator.h"

#include "core/session/SessionController.h"
#include "panel/PanelGeometry.h"

#include <QPropertyAnimation>
#include <QScrollBar>
#include <QVariantAnimation>
#include <cmath>

using namespace PanelGeometry;
using namespace std::chrono_literals;

namespace {

constexpr auto expansionDelay = 140ms;
constexpr auto burstExpansionDelay = 280ms;
constexpr auto secondRevealDelay = 180ms;
// In seconds: a reveal that comes this soon after the previous one jumps instead of animating.
constexpr double revealAnimationThreshold = 0.16;
constexpr int revealAnimationMilliseconds = 120;
constexpr int expansionAnimationMilliseconds = 260;

double seconds(Scheduler::Duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// A spring of short response and light damping: quick, with a small overshoot.
QEasingCurve expansionCurve() {
    QEasingCurve curve(QEasingCurve::OutBack);
    curve.setOvershoot(0.8);
    return curve;
}

} // namespace

SelectionRevealAnimator::SelectionRevealAnimator(SessionController& session, Scheduler& scheduler,
                                                 const PanelRowLayout& rowLayout, QScrollBar& scrollBar,
                                                 List& list, QObject* parent)
    : QObject(parent), m_session(session), m_scheduler(scheduler), m_rowLayout(rowLayout),
      m_scrollBar(scrollBar), m_list(list) {}

void SelectionRevealAnimator::syncExpandedSelection() {
    // Captured before apply overwrites m_expandedTaskID, so apply can still collapse the old row
    // and remeasure it.
    const std::optional<QUuid> previous = m_expandedTaskID;
    const auto apply = [this, previous](const std::optional<QUuid>& expanded, bool animated) {
        m_expandedTaskID = expanded;
        if (previous && previous != expanded)
            syncPresentationState(*previous, false, false);
        if (expanded && expanded != previous)
            syncPresentationState(*expanded, true, animated);
        // Both the old and the new row are remeasured, since both heights may have changed; an
        // empty id is skipped.
        for (const auto& id : {previous, expanded}) {
            if (id)
                m_list.scheduleRowRemeasure(*id);
        }
    };
    if (const auto& edit = m_session.inlineEditState()) {
        // An inline edit expands its item at once and animated, whatever the selection, with no
        // delay.
        apply(edit->itemID, true);
        return;
    }
    const std::optional<QUuid> target = m_session.selection().taskID();
    // The target is already expanded, so reselecting the same task neither collapses nor reopens
    // it.
    if (m_expandedTaskID == target)
        return;
    // The old row collapses immediately while the new one waits. The wait is 280 ms during a
    // keyboard-navigation burst and 140 ms otherwise.
    apply(std::nullopt, false);
    if (!target)
        return;
    m_scheduler.after(m_list.isKeyboardNavigationBurstActive() ? burstExpansionDelay : expansionDelay, this,
                      [this, target] {
                          // During the delay an edit may have begun or the selection moved; either
                          // cancels this expansion. An expansion another call already made is not
                          // repeated.
                          if (m_session.inlineEditState() ||
                              m_session.selection() != SessionSelection::task(*target))
                              return;
                          if (m_expandedTaskID == target)
                              return;
                          m_expandedTaskID = target;
                          syncPresentationState(*target, true, true);
                          m_list.scheduleRowRemeasure(*target);
                      });
}

void SelectionRevealAnimator::refitExpandedRow() {
    if (!m_expandedTaskID)
        return;
    syncPresentationState(*m_expandedTaskID, true, false);
    m_list.scheduleRowRemeasure(*m_expandedTaskID);
}

void SelectionRevealAnimator::syncPresentationState(const QUuid& id, bool isSelected, bool animated) {
    // A running height animation is stopped and dropped first, so two animations never write the
    // same row's height.
    if (auto* running = m_heightAnimations.take(id)) {
        running->stop();
        running->deleteLater();
    }
    const auto section = m_session.section(id);
    const SessionItem* item = m_session.itemsByID().find(id);
    // A row at rest keeps no state, so the layout places it with the others by arithmetic; nor does the row
    // of a task that is gone, which an undo or redo may bring back at rest.
    if (!isSelected || !section || !item) {
        m_presentationStates.remove(id);
        return;
    }
    const RenderedRow row = RenderedRow::Task{id, *section, *section == TaskSection::completed};
    const double collapsed = m_rowLayout.collapsedTextHeight(row);
    const double expanded = m_rowLayout.expandedTextHeight(item->title, item->note, row);
    SelectionPresentationState& state = m_presentationStates[id];
    // Starts from the height the row shows now, so a row expanded again mid-spring continues from
    // there rather than jumping back to collapsed.
    const double from = state.animatedHeight.value_or(collapsed);
    state.visibleExpanded = true;
    state.animatedHeight = from;
    // Springs only for a change of more than 2 pixels in a showing list. Example: collapsed 20 and
    // expanded 21 is set at once.
    if (animated && std::abs(expanded - collapsed) > 2 && m_list.isShowing())
        animateHeight(id, from, expanded);
    else
        state.animatedHeight = expanded;
}

void SelectionRevealAnimator::animateHeight(const QUuid& id, double from, double to) {
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(expansionAnimationMilliseconds);
    animation->setEasingCurve(expansionCurve());
    // Each step writes the height, has the row remeasured and keeps the growing row revealed.
    connect(animation, &QVariantAnimation::valueChanged, this, [this, id](const QVariant& value) {
        m_presentationStates[id].animatedHeight = value.toDouble();
        m_list.scheduleRowRemeasure(id);
        followRevealedRowGrowth(id);
    });
    connect(animation, &QVariantAnimation::finished, this, [this, id, animation] {
        // The entry is removed only if it still refers to this animation, so a finish never drops
        // a newer one for the same row.
        if (m_heightAnimations.value(id) == animation)
            m_heightAnimations.remove(id);
        if (m_revealFollowedTaskID == id)
            m_revealFollowedTaskID.reset();
        animation->deleteLater();
    });
    m_heightAnimations.insert(id, animation);
    animation->start();
}

// MARK: - Reveal

void SelectionRevealAnimator::scheduleReveal() {
    cancelPendingReveal();
    // The selected task is followed while its row grows; cancelPendingReveal has just cleared the
    // previous one.
    m_revealFollowedTaskID = m_session.selection().taskID();
    const double now = seconds(m_scheduler.now());
    // Example: a reveal at 10.00 s followed by one at 10.10 s is 0.10 apart, under 0.16, so the
    // second jumps. A timestamp of 0 means no earlier reveal.
    const bool animated =
        !m_list.isKeyboardNavigationBurstActive() &&
        (m_lastRevealTimestamp == 0 || now - m_lastRevealTimestamp > revealAnimationThreshold);
    m_lastRevealTimestamp = now;
    // The first pass jumps on the next post so the row is placed right away. The second, after 180
    // ms and animated if chosen, uses the layout as it is by then.
    m_scheduler.post(this, [this] { performReveal(false); });
    m_pendingReveal =
        m_scheduler.after(secondRevealDelay, this, [this, animated] { performReveal(animated); });
}

// A click picks a row where the user sees it: the second pass of an earlier reveal must not scroll it.
void SelectionRevealAnimator::cancelPendingReveal() {
    if (m_pendingReveal)
        m_pendingReveal->cancel();
    m_pendingReveal.reset();
    m_revealFollowedTaskID.reset();
}

void SelectionRevealAnimator::performReveal(bool animated) {
    const auto target = revealScrollTarget();
    if (!target)
        return;
    // A scroll under way is stopped so that two animations never drive the scroll bar.
    if (m_revealScroll)
        m_revealScroll->stop();
    if (!animated || !m_list.isShowing()) {
        m_scrollBar.setValue(*target);
        return;
    }
    // DeleteWhenStopped frees the animation when it ends or is stopped, and the QPointer then
    // reads null, so a later stop never touches a deleted object.
    m_revealScroll = new QPropertyAnimation(&m_scrollBar, "value", this);
    m_revealScroll->setDuration(revealAnimationMilliseconds);
    m_revealScroll->setEndValue(*target);
    m_revealScroll->start(QAbstractAnimation::DeleteWhenStopped);
}

// A row's expansion starts after a delay and outlasts the second pass of its reveal, so each step of the
// growth is revealed again; a scroll under way is steered to the new place rather than restarted.
void SelectionRevealAnimator::followRevealedRowGrowth(const QUuid& id) {
    // Only the followed task counts, and only while it is still the selection.
    if (m_revealFollowedTaskID != id || m_session.selection() != SessionSelection::task(id))
        return;
    const auto target = revealScrollTarget();
    if (!target)
        return;
    // A running scroll is steered by changing its end value; otherwise the bar jumps straight to
    // the target.
    if (m_revealScroll && m_revealScroll->state() == QAbstractAnimation::Running)
        m_revealScroll->setEndValue(*target);
    else
        m_scrollBar.setValue(*target);
}

std::optional<int> SelectionRevealAnimator::revealScrollTarget() {
    const auto rect = m_list.rowRect(m_session.selection());
    if (!rect)
        return std::nullopt;
    return scrollTargetShowing(*rect);
}

void SelectionRevealAnimator::scrollToShow(const QRectF& rect) {
    const auto target = scrollTargetShowing(rect);
    if (!target)
        return;
    if (m_revealScroll)
        m_revealScroll->stop();
    m_scrollBar.setValue(*target);
}

// Where the list must scroll to show a place whole, such as the selected row, or nothing when it is in view.
std::optional<int> SelectionRevealAnimator::scrollTargetShowing(const QRectF& rect) const {
    const double visibleTop = m_scrollBar.value();
    const double visibleHeight = m_list.visibleHeight();
    double target = visibleTop;
    // A rectangle above the view aligns its top with the view's top. This is checked first, so a
    // rectangle taller than the view shows its top. One reaching past the bottom, less
    // revealBottomPadding, aligns its bottom that padding above the view's bottom.
    if (rect.top() < visibleTop)
        target = rect.top();
    else if (rect.bottom() > visibleTop + visibleHeight - revealBottomPadding)
        target = rect.bottom() + revealBottomPadding - visibleHeight;
    else
        return std::nullopt;
    // Whole pixels, rounded so that the row ends up fully inside the visible area.
    target = target < visibleTop ? std::floor(target) : std::ceil(target);
    // Clamped to the scroll range; a target within half a pixel of the current value means no
    // scroll.
    target = std::clamp(target, 0.0, double(m_scrollBar.maximum()));
    if (std::abs(target - visibleTop) <= 0.5)
        return std::nullopt;
    return int(std::round(target));
}
