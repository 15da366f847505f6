#pragma once

#include "core/Scheduler.h"
#include "core/document/DocumentService.h"
#include "core/session/SessionModels.h"

#include <QHash>
#include <QObject>
#include <functional>

class LinkOpener;
class Pasteboard;
struct ParsedTaskDraft;

// The in-memory task list of one open document: its three sections, the selection, the new-item input
// row, an in-place edit, the transient state of animated moves, the search text and the undo history.
// Main thread only. Operations whose preconditions fail do nothing; every committed change ends by
// calling `onCommittedChange`, so the owner can write the file before the operation returns; observers hear
// of the change only after that.
class SessionController final : public QObject {
    Q_OBJECT

public:
    using VeskDocument = DocumentService::VeskDocument;

    SessionController(Scheduler& scheduler, Pasteboard& pasteboard, LinkOpener& linkOpener,
                      QObject* parent = nullptr);
    ~SessionController() override;

    // Called at the end of every committed change.
    std::function<void()> onCommittedChange;

    // Published state.
    const ItemTable& itemsByID() const { return m_itemsByID; }
    const IdList& workingItemIDs() const { return m_workingItemIDs; }
    const IdList& inboxItemIDs() const { return m_inboxItemIDs; }
    const IdList& completedItemIDs() const { return m_completedItemIDs; }
    const QHash<QUuid, TaskAnimationState>& taskAnimations() const { return m_taskAnimations; }
    const std::optional<CompletionShellState>& completionShell() const { return m_completionShell; }
    const std::optional<QUuid>& completionTransitionItemID() const { return m_completionTransitionItemID; }
    int selectionRevealRevision() const { return m_selectionRevealRevision; }
    const QString& inputDraft() const { return m_inputDraft; }
    bool isCreatingNewItem() const { return m_isCreatingNewItem; }
    const SessionSelection& selection() const { return m_selection; }
    const std::optional<InlineEditState>& inlineEditState() const { return m_inlineEditState; }
    bool editingBlocked() const { return m_editingBlocked; }
    const QString& filterQuery() const { return m_filterQuery; }

    // The input row's editor writes its text here keystroke by keystroke.
    void setInputDraft(const QString& draft);
    // Set only by the document controller, from its sync state.
    void setEditingBlocked(bool blocked);
    // A different text re-resolves the selection against the new filter.
    void setFilterQuery(const QString& query);
    // True while the spring-animated list change of a section move is being applied, so that views
    // observing `changed()` can animate it.
    bool isApplyingAnimatedListChange() const { return m_isApplyingAnimatedListChange; }
    // True while an arrow-key step moves the selection and nothing else changes, so that views can
    // leave the rest of their layout as it is.
    bool isApplyingSelectionStep() const { return m_isApplyingSelectionStep; }

    // Rows and selection.
    QList<RenderedRow> renderedRows() const;
    void select(const SessionSelection& selection);
    void moveSelectionUp() { moveSelection(-1); }
    void moveSelectionDown() { moveSelection(+1); }

    // Document exchange.
    void load(const VeskDocument& document);
    SessionLists lists() const;
    VeskDocument currentDocument() const;
    VeskDocument recoveryDocument() const;
    void prepareForPanelDismissal();

    // Queries.
    bool isTextEditingActive() const;
    bool hasActiveTaskTransition() const;
    bool hasSelectedTask() const { return m_selection.isTask(); }
    std::optional<TaskSection> section(const QUuid& id) const { return canonicalSection(id); }
    const IdList& itemIDs(TaskSection section) const { return canonicalIDs(section); }
    std::optional<TaskSection> commandSelectedTaskSection() const { return selectedTaskSection(); }

    // Predicates that enable commands.
    bool canBeginAddingNewItem() const;
    bool canUndo() const;
    bool canRedo() const;
    bool canMoveSelectedItemToNext() const;
    bool canMoveSelectedItemToPending() const;
    bool canMoveSelectedItemToDone() const;
    bool canDeleteSelectedItem() const;
    bool canCutSelectedItem() const { return canDeleteSelectedItem(); }
    bool canCopySelectedItem() const;
    bool canPasteItemFromClipboard() const;
    bool canMoveSelectedItem(int offset) const;
    bool canMoveSelectedItemUpInSection() const { return canMoveSelectedItem(-1); }
    bool canMoveSelectedItemDownInSection() const { return canMoveSelectedItem(+1); }
    bool canOpenFirstLinkForSelectedItem() const;
    bool canEditItem(const QUuid& id) const;
    bool canDeleteItem(const QUuid& id) const { return canEditItem(id); }
    bool canCutItem(const QUuid& id) const { return canEditItem(id); }
    bool canCopyItem(const QUuid& id) const;
    bool canOpenFirstLink(const QUuid& id) const;
    bool canMoveItemToNext(const QUuid& id) const;
    bool canMoveItemToPending(const QUuid& id) const;
    bool canMoveItemToDone(const QUuid& id) const;
    bool canReorderItem(const QUuid& id, TaskSection section) const;

    // Adding, editing, deleting and the clipboard.
    std::optional<QUuid> addInboxItem(const QString& title, const std::optional<QString>& note);
    void beginAddingNewItem(const QString& prefill);
    void addItemFromInput();
    void cancelAddingNewItem();
    void startEditingSelectedItem();
    void startEditingItem(const QUuid& id);
    void updateInlineEditDraft(const QString& text);
    void commitInlineEdit();
    void cancelInlineEdit();
    void deleteSelectedItem();
    void copySelectedItemToPasteboard();
    void cutSelectedItemToPasteboard();
    void pasteItemFromPasteboard();
    void openFirstLinkForSelectedItem();
    // An address clicked in task text; anything but a web address is refused.
    void openLink(const QString& address);
    void deleteItem(const QUuid& id);
    void copyItemToPasteboard(const QUuid& id);
    void cutItemToPasteboard(const QUuid& id);
    void openFirstLink(const QUuid& id);

    // Section moves and reordering.
    void moveSelectedItemToNext();
    void moveSelectedItemToPending();
    void moveSelectedItemToDone();
    void toggleTodayForSelectedItem();
    void toggleCompletionForSelectedItem();
    void moveItemToNext(const QUuid& id);
    void moveItemToPending(const QUuid& id);
    void moveItemToDone(const QUuid& id);
    void moveSelectedItemUp();
    void moveSelectedItemDown();
    void reorderItem(const QUuid& id, TaskSection section, qsizetype index, bool preserveSelection);

    // Undo and redo.
    void undo();
    void redo();

    // The waits of the timed section moves.
    static constexpr std::chrono::milliseconds todayToggleWait{280};
    static constexpr std::chrono::milliseconds completionPreviewDuration{400};
    static constexpr std::chrono::milliseconds shellClearingDelay{320};

signals:
    // Emitted after every change of a published field; observers read the new state. A committed change
    // announces itself once, after `onCommittedChange` has run.
    void changed();

private:
    struct PendingTodayToggleCommand {
        QUuid itemID;
        Scheduler::Handle task;
    };
    enum class TodayMoveInsertion { top, bottom };
    // The list change of an animated move, waiting for the next turn of the main queue.
    struct QueuedAnimatedMove {
        quint64 serial;
        QUuid itemID;
        TaskSection destination;
        TodayMoveInsertion insertion;
    };

    // Publishing.
    // Held through an operation that may commit: its change notices wait until the change is saved.
    class ChangeNoticeHold {
    public:
        explicit ChangeNoticeHold(SessionController& session) : m_session(session) {
            ++session.m_changeNoticeHoldDepth;
        }
        ~ChangeNoticeHold() {
            if (--m_session.m_changeNoticeHoldDepth == 0)
                m_session.releaseHeldChangeNotices();
        }
        ChangeNoticeHold(const ChangeNoticeHold&) = delete;
        ChangeNoticeHold& operator=(const ChangeNoticeHold&) = delete;

    private:
        SessionController& m_session;
    };
    template <typename T, typename U> void publish(T& field, U&& value) {
        field = std::forward<U>(value);
        announceChange();
    }
    void announceChange();
    void releaseHeldChangeNotices();
    IdList& sectionList(TaskSection section);
    void notifyCommittedChange();

    // Rows and selection rules.
    void moveSelection(int offset);
    struct RowCandidates {
        qsizetype working;
        qsizetype input;
        qsizetype inbox;
        QString foldedQuery;
    };
    RowCandidates rowCandidates() const;
    std::optional<SessionSelection> selectableCandidate(const RowCandidates& candidates,
                                                        qsizetype position) const;
    std::optional<SessionSelection> selectableTask(TaskSection section, qsizetype index,
                                                   const QString& foldedQuery) const;
    qsizetype selectablePosition(const RowCandidates& candidates, const SessionSelection& selection) const;
    qsizetype nextSelectablePosition(const RowCandidates& candidates, qsizetype position, int step) const;
    QList<QUuid> visibleIDs(TaskSection section) const;
    void appendTaskRows(QList<RenderedRow>& rows, const QList<QUuid>& ids, TaskSection section,
                        const std::optional<CompletionShellState>& shell) const;
    static std::optional<SessionSelection> selectionForRow(const RenderedRow& row);
    SessionSelection defaultSelection() const;
    SessionSelection defaultSelection(TaskSection excludedSection) const;
    SessionSelection firstVisibleTaskSelection(std::initializer_list<TaskSection> sections) const;
    SessionSelection resolvedSelection(const std::optional<SessionSelection>& selection) const;
    SessionSelection adjacentSelection(const QUuid& removedID, const QList<RenderedRow>& rows) const;
    SessionSelection adjacentSelectionInSection(const QUuid& removedID, TaskSection section,
                                                const QList<RenderedRow>& rows) const;
    void restoreSelectionIfPossible(const SessionSelection& previous, const QUuid& excludedID);
    void performForItemWhilePreservingSelection(const QUuid& id, const std::function<void()>& action);
    QString normalizedFilterQuery() const;
    bool matchesFilter(const QUuid& id, const QString& foldedQuery) const;
    void handleFilterQueryChanged();
    void requestSelectionReveal();

    // State queries.
    std::optional<TaskSection> canonicalSection(const QUuid& id) const;
    const IdList& canonicalIDs(TaskSection section) const;
    std::optional<TaskSection> selectedTaskSection() const;
    const SessionItem* selectedItem() const;
    bool isTaskAnimating(const QUuid& id) const;
    bool isSelectedTaskAnimating() const;
    bool canActOnItem(const QUuid& id) const;
    bool canMoveItem(const QUuid& id, std::initializer_list<TaskSection> sources) const;

    // Editing helpers.
    QUuid insertInboxItem(const QString& title, const std::optional<QString>& note);
    void removeItemCompletely(const QUuid& id);
    void insertPastedItem(const QUuid& id);
    std::optional<ParsedTaskDraft> itemDraftFromPasteboard() const;

    // Section move helpers.
    void scheduleTodayToggle(const QUuid& id, TaskSection source);
    void performTodayToggle(const QUuid& id, TaskSection source, TodayMoveInsertion insertion);
    void cancelPendingTodayToggleCommand();
    void moveSelectedItem(int offset);
    void removeItemFromCanonicalSections(const QUuid& id);
    void beginCompletionMove(const QUuid& id, TaskSection source);
    void beginShell(const SessionItem& item, TaskSection source, bool isCompleted);
    void queueAnimatedMove(const QUuid& id, TaskSection destination, TodayMoveInsertion insertion);
    void applyQueuedAnimatedMove();
    void clearShellLater(const QUuid& id);
    void endAllTransitions();

    // History.
    SessionSnapshot makeSnapshot() const;
    void recordUndoSnapshot();
    void restore(const SessionSnapshot& snapshot);
    void stepThroughHistory(QList<SessionSnapshot>& from, QList<SessionSnapshot>& to);

    Scheduler& m_scheduler;
    Pasteboard& m_pasteboard;
    LinkOpener& m_linkOpener;

    ItemTable m_itemsByID;
    IdList m_workingItemIDs;
    IdList m_inboxItemIDs;
    IdList m_completedItemIDs;
    QHash<QUuid, TaskAnimationState> m_taskAnimations;
    std::optional<CompletionShellState> m_completionShell;
    std::optional<QUuid> m_completionTransitionItemID;
    int m_selectionRevealRevision = 0;
    QString m_inputDraft;
    bool m_isCreatingNewItem = false;
    SessionSelection m_selection = SessionSelection::none();
    std::optional<InlineEditState> m_inlineEditState;
    bool m_editingBlocked = false;
    QString m_filterQuery;
    QList<SessionSnapshot> m_undoStack;
    QList<SessionSnapshot> m_redoStack;
    std::optional<SessionSelection> m_selectionBeforeCreatingNewItem;
    std::optional<PendingTodayToggleCommand> m_pendingTodayToggleCommand;
    std::optional<QueuedAnimatedMove> m_queuedAnimatedMove;
    quint64 m_animatedMoveCount = 0;
    bool m_isApplyingAnimatedListChange = false;
    bool m_isApplyingSelectionStep = false;
    // While an operation that may commit runs, its notices wait for its save.
    int m_changeNoticeHoldDepth = 0;
    bool m_hasHeldChangeNotice = false;
    bool m_hasHeldCommittedChange = false;
};
