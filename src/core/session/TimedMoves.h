#pragma once

#include "core/Scheduler.h"
#include "core/session/ChangeNotices.h"
#include "core/session/SessionModels.h"

#include <QHash>
#include <QObject>
#include <functional>

class ListSession;
class TaskList;

// The section moves that take time: the wait of t on a Pending task, the preview of a completion, the
// shell a moving task leaves in its place, and the list change of a move on a later turn of the main queue.
class TimedMoves final : public QObject {
    Q_OBJECT

public:
    enum class Insertion { top, bottom };

    TimedMoves(Scheduler& scheduler, ChangeNotices& notices, TaskList& taskList, ListSession& listSession,
               QObject* parent = nullptr);
    ~TimedMoves() override;

    const QHash<QUuid, TaskAnimationState>& taskAnimations() const { return m_state.value().taskAnimations; }
    const std::optional<CompletionShellState>& completionShell() const { return m_state.value().shell; }
    const std::optional<QUuid>& completionTransitionItemID() const {
        return m_state.value().transitionItemID;
    }
    bool isActive() const;
    // The task is previewed, stands behind the shell or is on its way.
    bool isMoving(const QUuid& id) const;
    bool isPreviewing(const QUuid& id) const { return taskAnimations().contains(id); }

    // Runs `move` once the wait of a t press has passed, unless another wait or a cancel comes first.
    void waitForTodayToggle(const QUuid& id, std::function<void()> move);
    bool isWaitingForTodayToggle(const QUuid& id) const;
    void cancelTodayToggleWait();
    // Shows the task as completed for a moment, then moves it to Done.
    void previewCompletion(const QUuid& id, TaskSection source);
    // Leaves a shell of the task in `source` and moves the task to `destination` on a later turn.
    void beginMove(const SessionItem& item, TaskSection source, TaskSection destination, Insertion insertion);
    // A move waiting for its turn is applied now, so that a later move starts from the lists as they will be.
    void applyQueuedMove();
    // Loading, hiding the windows and restoring a snapshot replace what the transitions were moving.
    void endAll();

    static constexpr std::chrono::milliseconds todayToggleWait{280};
    static constexpr std::chrono::milliseconds completionPreviewDuration{400};
    static constexpr std::chrono::milliseconds shellClearingDelay{320};

signals:
    // A preview, a shell or a move under way began or ended.
    void transitionsChanged();
    // A move's list change took the place of its shell, which may now shrink away.
    void shellLeft(const CompletionShellState& shell);

private:
    struct TransitionState {
        QHash<QUuid, TaskAnimationState> taskAnimations;
        std::optional<CompletionShellState> shell;
        std::optional<QUuid> transitionItemID;
        bool operator==(const TransitionState&) const = default;
    };
    struct TodayToggleWait {
        QUuid itemID;
        Scheduler::Handle task;
    };
    // The list change of a move, waiting for the next turn of the main queue.
    struct QueuedMove {
        quint64 serial;
        QUuid itemID;
        TaskSection destination;
        Insertion insertion;
    };

    void changeState(const std::function<void(TransitionState&)>& apply);
    void beginCompletionMove(const QUuid& id, TaskSection source);
    void queueMove(const QUuid& id, TaskSection destination, Insertion insertion);
    void clearShellLater(const QUuid& id);

    Scheduler& m_scheduler;
    ChangeNotices& m_notices;
    TaskList& m_taskList;
    ListSession& m_listSession;
    HeldValue<TransitionState> m_state;
    std::optional<TodayToggleWait> m_todayToggleWait;
    std::optional<QueuedMove> m_queuedMove;
    quint64 m_moveCount = 0;
};
