#include "core/session/TimedMoves.h"

#include "core/session/ListSession.h"
#include "core/session/TaskList.h"

#include <utility>

TimedMoves::TimedMoves(Scheduler& scheduler, ChangeNotices& notices, TaskList& taskList,
                       ListSession& listSession, QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_notices(notices), m_taskList(taskList),
      m_listSession(listSession) {}

TimedMoves::~TimedMoves() {
    cancelTodayToggleWait();
}

bool TimedMoves::isActive() const {
    return !taskAnimations().isEmpty() || completionShell() || completionTransitionItemID();
}

bool TimedMoves::isMoving(const QUuid& id) const {
    return taskAnimations().contains(id) || (completionShell() && completionShell()->itemID == id) ||
           completionTransitionItemID() == id;
}

void TimedMoves::changeState(const std::function<void(TransitionState&)>& apply) {
    TransitionState state = m_state.value();
    apply(state);
    m_notices.set<&TimedMoves::transitionsChanged>(this, m_state, std::move(state));
}

void TimedMoves::waitForTodayToggle(const QUuid& id, std::function<void()> move) {
    cancelTodayToggleWait();
    Scheduler::Handle task = m_scheduler.after(todayToggleWait, this, [this, id, move = std::move(move)] {
        if (!isWaitingForTodayToggle(id))
            return;
        m_todayToggleWait.reset();
        move();
    });
    m_todayToggleWait = TodayToggleWait{id, task};
}

bool TimedMoves::isWaitingForTodayToggle(const QUuid& id) const {
    return m_todayToggleWait && m_todayToggleWait->itemID == id;
}

void TimedMoves::cancelTodayToggleWait() {
    if (m_todayToggleWait)
        m_todayToggleWait->task.cancel();
    m_todayToggleWait.reset();
}

void TimedMoves::previewCompletion(const QUuid& id, TaskSection source) {
    changeState([&id](TransitionState& state) {
        state.taskAnimations.insert(id, TaskAnimationState::completionPreview);
    });
    m_scheduler.after(completionPreviewDuration, this,
                      [this, id, source] { beginCompletionMove(id, source); });
}

// The end of a completion preview. Previews that end in the same turn each start their move in turn.
void TimedMoves::beginCompletionMove(const QUuid& id, TaskSection source) {
    if (!isPreviewing(id) || !m_taskList.itemsByID().contains(id))
        return;
    applyQueuedMove();
    const ChangeNotices::Hold hold(m_notices);
    changeState([&id](TransitionState& state) { state.taskAnimations.remove(id); });
    beginMove(*m_taskList.itemsByID().find(id), source, TaskSection::completed, Insertion::top);
}

void TimedMoves::beginMove(const SessionItem& item, TaskSection source, TaskSection destination,
                           Insertion insertion) {
    const bool isCompleted = destination == TaskSection::completed;
    changeState([&](TransitionState& state) {
        state.shell = CompletionShellState{item.id, source, item.title, item.note, isCompleted};
        state.transitionItemID = item.id;
    });
    queueMove(item.id, destination, insertion);
    clearShellLater(item.id);
}

// The list change of a move waits for the next turn of the main queue, so that it is never seen in the
// same turn as its undo step. Only one waits at a time: a move that starts before that turn applies the
// waiting one first, so that no move is lost and each hands on the selection from the lists as they will be.
void TimedMoves::queueMove(const QUuid& id, TaskSection destination, Insertion insertion) {
    const quint64 serial = ++m_moveCount;
    m_queuedMove = QueuedMove{serial, id, destination, insertion};
    m_scheduler.post(this, [this, serial] {
        // Applied early by a later move, or dropped with every transition.
        if (m_queuedMove && m_queuedMove->serial == serial)
            applyQueuedMove();
    });
}

void TimedMoves::applyQueuedMove() {
    const auto move = std::exchange(m_queuedMove, std::nullopt);
    // A task deleted since the move began must not come back as an id without a task.
    if (!move || !m_taskList.itemsByID().contains(move->itemID))
        return;
    const ChangeNotices::Hold hold(m_notices);
    if (const auto shell = completionShell()) {
        // A shell the same operation puts up again stays where it is.
        m_notices.post([this, shell = *shell] {
            if (!completionShell())
                emit shellLeft(shell);
        });
    }
    changeState([](TransitionState& state) { state.shell.reset(); });
    const qsizetype destinationSize = m_taskList.ids(move->destination).size() -
                                      (m_taskList.section(move->itemID) == move->destination ? 1 : 0);
    m_taskList.move(move->itemID, move->destination,
                    move->insertion == Insertion::bottom ? destinationSize : 0);
    m_listSession.requestReveal();
    m_notices.commit();
}

void TimedMoves::clearShellLater(const QUuid& id) {
    m_scheduler.after(shellClearingDelay, this, [this, id] {
        if (completionTransitionItemID() != id)
            return;
        changeState([](TransitionState& state) {
            state.shell.reset();
            state.transitionItemID.reset();
        });
    });
}

void TimedMoves::endAll() {
    cancelTodayToggleWait();
    m_queuedMove.reset();
    changeState([](TransitionState& state) { state = {}; });
}
