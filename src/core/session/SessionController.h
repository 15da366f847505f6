#pragma once

#include "core/Scheduler.h"
#include "core/document/DocumentService.h"
#include "core/session/ChangeNotices.h"
#include "core/session/FilteredRows.h"
#include "core/session/ListSession.h"
#include "core/session/SessionModels.h"
#include "core/session/TaskList.h"
#include "core/session/TimedMoves.h"

#include <QObject>
#include <functional>

class LinkOpener;
class Pasteboard;
struct ParsedTaskDraft;

// The operations on one open document's tasks, each kept within the rules of its parts: the task list (the
// sections, the items and the undo history), the list session (selection, input row, in-place edit, search
// text, reveal requests) and the timed moves. Main thread only. Operations whose preconditions fail do
// nothing; every committed change ends by calling `onCommittedChange`, so the owner can write the file before
// the operation returns; the parts' change signals come only after that.
class SessionController final : public QObject {
    Q_OBJECT

public:
    using VeskDocument = DocumentService::VeskDocument;

    SessionController(Scheduler& scheduler, Pasteboard& pasteboard, LinkOpener& linkOpener,
                      QObject* parent = nullptr);
    ~SessionController() override;

    // Called at the end of every committed change.
    std::function<void()> onCommittedChange;

    // The parts, whose signals say what changed.
    const TaskList& taskList() const { return m_taskList; }
    const ListSession& listSession() const { return m_listSession; }
    const TimedMoves& timedMoves() const { return m_timedMoves; }

    // Published state.
    const ItemTable& itemsByID() const { return m_taskList.itemsByID(); }
    const IdList& workingItemIDs() const { return m_taskList.ids(TaskSection::working); }
    const IdList& inboxItemIDs() const { return m_taskList.ids(TaskSection::inbox); }
    const IdList& completedItemIDs() const { return m_taskList.ids(TaskSection::completed); }
    const QHash<QUuid, TaskAnimationState>& taskAnimations() const { return m_timedMoves.taskAnimations(); }
    const std::optional<CompletionShellState>& completionShell() const {
        return m_timedMoves.completionShell();
    }
    const std::optional<QUuid>& completionTransitionItemID() const {
        return m_timedMoves.completionTransitionItemID();
    }
    const QString& inputDraft() const { return m_listSession.inputDraft(); }
    bool isCreatingNewItem() const { return m_listSession.isCreatingNewItem(); }
    const SessionSelection& selection() const { return m_listSession.selection(); }
    const std::optional<InlineEditState>& inlineEditState() const { return m_listSession.inlineEditState(); }
    bool editingBlocked() const { return m_listSession.editingBlocked(); }
    const QString& filterQuery() const { return m_listSession.filterQuery(); }

    // The input row's editor writes its text here keystroke by keystroke.
    void setInputDraft(const QString& draft);
    // Set only by the document controller, from its sync state.
    void setEditingBlocked(bool blocked);
    // A different text re-resolves the selection against the new filter.
    void setFilterQuery(const QString& query);
    // While the search field has the keys, and from the load of a long list on, the tasks' texts are
    // prepared for a search a slice at a time while the program is idle, so the first key typed does not
    // wait for them.
    void setSearchFieldFocused(bool focused);

    // Rows and selection.
    RenderedRows renderedRows() const;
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
    bool hasSelectedTask() const { return selection().isTask(); }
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
    // Reads the clipboard's text, so that Paste is not offered for text that makes no task: when a menu
    // offering Paste is about to show, never at every change or key, as the text may be large.
    void checkClipboardText();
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
    static constexpr std::chrono::milliseconds todayToggleWait = TimedMoves::todayToggleWait;
    static constexpr std::chrono::milliseconds completionPreviewDuration =
        TimedMoves::completionPreviewDuration;
    static constexpr std::chrono::milliseconds shellClearingDelay = TimedMoves::shellClearingDelay;

private:
    using Insertion = TimedMoves::Insertion;

    // Rows and selection rules.
    void moveSelection(int offset);
    struct RowCandidates {
        qsizetype working;
        qsizetype input;
        qsizetype inbox;
    };
    RowCandidates rowCandidates() const;
    std::optional<SessionSelection> selectableCandidate(const RowCandidates& candidates,
                                                        qsizetype position) const;
    std::optional<SessionSelection> selectableTask(TaskSection section, qsizetype index) const;
    qsizetype selectablePosition(const RowCandidates& candidates, const SessionSelection& selection) const;
    qsizetype nextSelectablePosition(const RowCandidates& candidates, qsizetype position, int step) const;
    SessionSelection defaultSelection() const;
    SessionSelection defaultSelection(TaskSection excludedSection) const;
    SessionSelection firstVisibleTaskSelection(std::initializer_list<TaskSection> sections) const;
    SessionSelection resolvedSelection(const std::optional<SessionSelection>& selection) const;
    SessionSelection adjacentSelection(const QUuid& removedID) const;
    SessionSelection adjacentSelectionInSection(const QUuid& removedID, TaskSection section) const;
    void restoreSelectionIfPossible(const SessionSelection& previous, const QUuid& excludedID);
    void performForItemWhilePreservingSelection(const QUuid& id, const std::function<void()>& action);
    void handleFilterQueryChanged();
    void prepareSearchWhileIdle();
    void postSearchSlice();

    // State queries.
    std::optional<TaskSection> canonicalSection(const QUuid& id) const;
    const IdList& canonicalIDs(TaskSection section) const;
    std::optional<TaskSection> selectedTaskSection() const;
    const SessionItem* selectedItem() const;
    bool isSelectedTaskAnimating() const;
    bool canActOnItem(const QUuid& id) const;
    bool canMoveItem(const QUuid& id, std::initializer_list<TaskSection> sources) const;

    // Editing helpers.
    QUuid insertInboxItem(const QString& title, const std::optional<QString>& note);
    void removeItemCompletely(const QUuid& id);
    void insertPastedItem(const SessionItem& item);
    std::optional<ParsedTaskDraft> itemDraftFromPasteboard() const;

    // Section move helpers.
    void performTodayToggle(const QUuid& id, TaskSection source, Insertion insertion);
    void moveSelectedItem(int offset);

    // History.
    void recordUndoSnapshot();
    void stepThroughHistory(std::optional<ListSessionState> (TaskList::*step)(const ListSessionState&));

    Scheduler& m_scheduler;
    Pasteboard& m_pasteboard;
    LinkOpener& m_linkOpener;
    ChangeNotices m_notices;
    TaskList m_taskList{m_notices};
    ListSession m_listSession{m_notices};
    TimedMoves m_timedMoves;
    FilteredRows m_filteredRows{m_taskList, m_listSession, m_timedMoves};
    bool m_searchPreparationPosted = false;
};
