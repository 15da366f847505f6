// Which task row shows its whole text, how its height springs open, and bringing the selection into view.
#include "core/session/SessionController.h"
#include "panel/PanelGeometry.h"
#include "panel/VeskPanelRootView.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QVariantAnimation>

using namespace PanelGeometry;
using namespace std::chrono_literals;

namespace {

// Delay before a newly selected task expands. A keyboard burst doubles it, and a task passed over
// before it fires is not expanded.
constexpr auto expansionDelay = 140ms;
constexpr auto burstExpansionDelay = 280ms;
// The cancellable second reveal pass runs this long after the first.
constexpr auto secondRevealDelay = 180ms;
// Reveals closer together than this many seconds scroll without animation.
constexpr double revealAnimationThreshold = 0.16;
constexpr int revealAnimationMilliseconds = 120;
constexpr int expansionAnimationMilliseconds = 260;
constexpr int completionTransitionMilliseconds = 320;

// Converts scheduler times to seconds as doubles, the unit of the burst deadline and the reveal
// timestamps.
double seconds(Scheduler::Duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// A spring of short response and light damping: quick, with a small overshoot.
QEasingCurve expansionCurve() {
    // OutBack runs past the end and settles back, which gives the overshoot.
    QEasingCurve curve(QEasingCurve::OutBack);
    curve.setOvershoot(0.8);
    return curve;
}

} // namespace

bool VeskPanelRootView::isKeyboardNavigationBurstActive() const {
    // The burst lasts while its stored deadline, in scheduler seconds, is later than now.
    return m_keyboardNavigationBurstUntil > seconds(m_scheduler.now());
}

void VeskPanelRootView::syncExpandedSelection() {
    const std::optional<QUuid> previous = m_expandedSelectionTaskID;
    // Collapses the previous task if it changed, expands the new one if it changed, and remeasures
    // both rows.
    const auto apply = [this, previous](const std::optional<QUuid>& expanded, bool animated) {
        m_expandedSelectionTaskID = expanded;
        if (previous && previous != expanded)
            syncSelectionPresentationState(*previous, false, false);
        if (expanded && expanded != previous)
            syncSelectionPresentationState(*expanded, true, animated);
        for (const auto& id : {previous, expanded}) {
            if (id)
                scheduleRowRemeasure(*id);
        }
    };
    // An inline edit expands the edited item at once, animated, whatever is selected.
    if (const auto& edit = m_session.inlineEditState()) {
        apply(edit->itemID, true);
        return;
    }
    const std::optional<QUuid> target = m_session.selection().taskID();
    // If the row already expanded is this selection's task, or no task is selected and nothing is
    // expanded, there is nothing to do.
    if (m_expandedSelectionTaskID == target)
        return;
    // Any other case collapses the current row at once; a selected task expands only after the
    // delay.
    apply(std::nullopt, false);
    if (!target)
        return;
    // The QPointer turns the callback into a no-op if the view is destroyed first.
    QPointer<VeskPanelRootView> self(this);
    m_scheduler.after(isKeyboardNavigationBurstActive() ? burstExpansionDelay : expansionDelay,
                      [self, target] {
                          // When the delay ends, the expansion is dropped if an edit began, the
                          // selection moved on, or the task was expanded in the meantime.
                          if (!self || self->m_session.inlineEditState() ||
                              self->m_session.selection() != SessionSelection::task(*target))
                              return;
                          if (self->m_expandedSelectionTaskID == target)
                              return;
                          self->m_expandedSelectionTaskID = target;
                          self->syncSelectionPresentationState(*target, true, true);
                          self->scheduleRowRemeasure(*target);
                      });
}

void VeskPanelRootView::syncSelectionPresentationState(const QUuid& id, bool isSelected, bool animated) {
    const auto section = m_session.section(id);
    const SessionItem* item = m_session.itemsByID().find(id);
    // A task no longer in a section or in the session leaves its state untouched.
    if (!section || !item)
        return;
    const RenderedRow row =
        RenderedRow::Task{id, *section, *section == TaskSection::completed, item->title, item->note};
    const double collapsed = m_rowLayout.collapsedTextHeight(row);
    const double expanded = m_rowLayout.expandedTextHeight(item->title, item->note, row);
    // Any running spring for this task is stopped first, so two animations never write the same
    // height.
    if (auto* running = m_heightAnimations.take(id)) {
        running->stop();
        running->deleteLater();
    }
    SelectionPresentationState& state = m_selectionPresentationStates[id];
    if (!isSelected) {
        // Collapsing is never animated: the row drops straight to its collapsed height.
        state = {false, collapsed};
        return;
    }
    // Expansion starts from the height an earlier animation left, or from the collapsed height
    // when there is none.
    const double from = state.animatedHeight.value_or(collapsed);
    state.visibleExpanded = true;
    state.animatedHeight = from;
    // Springs only for a change of more than 2 units in a visible view: collapsed 20 and expanded
    // 21.5 jumps straight to 21.5.
    if (animated && std::abs(expanded - collapsed) > 2 && isVisible())
        animateHeight(id, from, expanded);
    else
        state.animatedHeight = expanded;
}

void VeskPanelRootView::animateHeight(const QUuid& id, double from, double to) {
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(expansionAnimationMilliseconds);
    animation->setEasingCurve(expansionCurve());
    // Each frame stores the height, remeasures the row and keeps the scroll following its growth.
    connect(animation, &QVariantAnimation::valueChanged, this, [this, id](const QVariant& value) {
        m_selectionPresentationStates[id].animatedHeight = value.toDouble();
        scheduleRowRemeasure(id);
        followRevealedRowGrowth(id);
    });
    connect(animation, &QVariantAnimation::finished, this, [this, id, animation] {
        // The map entry and the reveal follow are cleared only while they still belong to this
        // animation and this task.
        if (m_heightAnimations.value(id) == animation)
            m_heightAnimations.remove(id);
        if (m_revealFollowedTaskID == id)
            m_revealFollowedTaskID.reset();
        animation->deleteLater();
    });
    m_heightAnimations.insert(id, animation);
    animation->start();
}

// MARK: - Completion transition

void VeskPanelRootView::startCompletionTransition(const CompletionShellState& leavingShell) {
    // The shell's place is where its task's row stood in the list before the change.
    qsizetype index = 0;
    // Counts the task and shell rows of the shell's section that come before it, which gives its
    // index there, and keeps a copy of its layout row.
    std::optional<LayoutRow> ghost;
    for (const LayoutRow& row : m_rowLayout.rows()) {
        if (row.section != leavingShell.section ||
            (row.kind != LayoutRow::Kind::task && row.kind != LayoutRow::Kind::shell))
            continue;
        if (row.kind == LayoutRow::Kind::shell &&
            row.row->as<RenderedRow::CompletionShell>()->itemID == leavingShell.itemID) {
            ghost = row;
            break;
        }
        ++index;
    }
    // Without a shell row or a visible view there is no transition.
    if (!ghost || !isVisible())
        return;
    m_completionTransition = {leavingShell.itemID, ghost, index, 0.001};
    // A transition still running is deleted and replaced.
    delete m_transitionAnimation;
    m_transitionAnimation = new QVariantAnimation(this);
    m_transitionAnimation->setStartValue(0.001);
    m_transitionAnimation->setEndValue(1.0);
    m_transitionAnimation->setDuration(completionTransitionMilliseconds);
    m_transitionAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Each frame stores the progress and relayouts. On finishing, the state is cleared, the
    // animation is freed and the list is laid out once more.
    connect(m_transitionAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_completionTransition.progress = value.toDouble();
        scheduleRelayout();
    });
    connect(m_transitionAnimation, &QVariantAnimation::finished, this, [this] {
        m_completionTransition = {};
        m_transitionAnimation->deleteLater();
        m_transitionAnimation = nullptr;
        scheduleRelayout();
    });
    m_transitionAnimation->start();
}

// MARK: - Reveal

std::optional<QString> VeskPanelRootView::rowID(const SessionSelection& selection) const {
    // Row ids as the layout names them: none for no selection, a fixed one for the input row, and
    // for a task one built from its section. A task in no section gets none.
    switch (selection.kind()) {
    case SessionSelection::Kind::none:
        return std::nullopt;
    case SessionSelection::Kind::input:
        return QStringLiteral("input");
    case SessionSelection::Kind::task:
        if (const auto section = m_session.section(*selection.taskID()))
            return RenderedRow::taskRowID(*selection.taskID(), *section);
        return std::nullopt;
    }
    Q_UNREACHABLE();
}

void VeskPanelRootView::scheduleReveal() {
    // A new reveal drops the pending second pass of any earlier one and follows the newly selected
    // task's growth.
    cancelPendingReveal();
    m_revealFollowedTaskID = m_session.selection().taskID();
    const double now = seconds(m_scheduler.now());
    // The reveal animates only outside a keyboard burst, and only when the last reveal is more
    // than 0.16 s back or none has happened yet. With reveals at 10.00 s and 10.10 s, the second
    // one jumps.
    const bool animated =
        !isKeyboardNavigationBurstActive() &&
        (m_lastRevealTimestamp == 0 || now - m_lastRevealTimestamp > revealAnimationThreshold);
    m_lastRevealTimestamp = now;
    QPointer<VeskPanelRootView> self(this);
    // Two passes: one jumps at once on the next turn of the scheduler, and the other runs after
    // the delay. Only the second can be cancelled.
    m_scheduler.post([self] {
        if (self)
            self->performReveal(false);
    });
    m_pendingReveal = m_scheduler.after(secondRevealDelay, [self, animated] {
        if (self)
            self->performReveal(animated);
    });
}

// A click picks a row where the user sees it: the second pass of an earlier reveal must not scroll it.
void VeskPanelRootView::cancelPendingReveal() {
    if (m_pendingReveal)
        m_pendingReveal->cancel();
    m_pendingReveal.reset();
    m_revealFollowedTaskID.reset();
}

void VeskPanelRootView::performReveal(bool animated) {
    const auto target = revealScrollTarget();
    if (!target)
        return;
    // A running reveal scroll is stopped so two never compete for the scroll bar.
    if (m_revealScroll)
        m_revealScroll->stop();
    if (!animated || !isVisible()) {
        verticalScrollBar()->setValue(*target);
        return;
    }
    m_revealScroll = new QPropertyAnimation(verticalScrollBar(), "value", this);
    m_revealScroll->setDuration(revealAnimationMilliseconds);
    m_revealScroll->setEndValue(*target);
    m_revealScroll->start(QAbstractAnimation::DeleteWhenStopped);
}

// A row's expansion starts after a delay and outlasts the second pass of its reveal, so each step of the
// growth is revealed again; a scroll under way is steered to the new place rather than restarted.
void VeskPanelRootView::followRevealedRowGrowth(const QUuid& id) {
    // Acts only for the task the latest reveal follows, while it is still selected.
    if (m_revealFollowedTaskID != id || m_session.selection() != SessionSelection::task(id))
        return;
    const auto target = revealScrollTarget();
    if (!target)
        return;
    if (m_revealScroll && m_revealScroll->state() == QAbstractAnimation::Running)
        m_revealScroll->setEndValue(*target);
    else
        verticalScrollBar()->setValue(*target);
}

// Where the list must scroll to show the selected row whole, or nothing when it is in view.
std::optional<int> VeskPanelRootView::revealScrollTarget() {
    const auto id = rowID(m_session.selection());
    if (!id)
        return std::nullopt;
    const auto rect = rowRect(*id);
    if (!rect)
        return std::nullopt;
    QScrollBar* bar = verticalScrollBar();
    const double visibleTop = bar->value();
    const double visibleHeight = viewport()->height();
    double target = visibleTop;
    // A row above the view is aligned to its top. A row reaching below the bottom padding is
    // scrolled so its bottom sits that padding above the viewport's bottom. With visibleTop 100
    // and a row top of 80.4, the target floors to 80.
    if (rect->top() < visibleTop)
        target = rect->top();
    else if (rect->bottom() > visibleTop + visibleHeight - revealBottomPadding)
        target = rect->bottom() + revealBottomPadding - visibleHeight;
    else
        return std::nullopt;
    // Whole pixels, rounded so that the row ends up fully inside the visible area.
    target = target < visibleTop ? std::floor(target) : std::ceil(target);
    // The target stays within the scroll range, and a move of half a unit or less counts as
    // already in view.
    target = std::clamp(target, 0.0, double(bar->maximum()));
    if (std::abs(target - visibleTop) <= 0.5)
        return std::nullopt;
    return int(std::round(target));
}
