/*
 * Tests the session's state apart from single edits: what a new session holds, how `load` chooses
 * a selection and replaces ids and history, and what the recovery document keeps of unsaved
 * typing. It also covers what hiding the panel drops and which actions stay enabled while editing
 * is blocked or an inline edit is open. Every test works through SessionFixture's `session`,
 * `commits`, `scheduler` and `pasteboard` and its helpers `load`, `select`, `selected` and `idOf`.
 * The last test attaches a short-lived observer to the task list and checks that it hears each
 * committed change once, after the save.
 */
#include "SessionFixture.h"

using namespace std::chrono_literals;

namespace {

class SessionStateTest : public SessionFixture {};

TEST_F(SessionStateTest, NewSessionIsEmpty) {
    EXPECT_EQ(session.selection(), SessionSelection::none());
    EXPECT_EQ(reveals, 0);
    EXPECT_FALSE(session.canUndo());
    EXPECT_FALSE(session.canRedo());
    EXPECT_EQ(session.currentDocument(), DocumentService::VeskDocument{});
}

TEST_F(SessionStateTest, LoadSelectsTheFirstVisibleTaskAndKeepsTheFilter) {
    struct Case {
        const char* name;
        SessionFixture::Titles next, pending, done;
        QString filter;
        QString expected;
    };
    const QList<Case> cases = {
        {"two per section", {"N1", "N2"}, {"P1", "P2"}, {"D1", "D2"}, "", "N1"},
        {"empty Next", {}, {"P1", "P2"}, {"D1"}, "", "P1"},
        {"empty document", {}, {}, {}, "", "<none>"},
        {"all hidden by the filter", {"N1"}, {"P1"}, {}, "zzz", "<none>"},
    };
    // The filter is set before `load`, so each case checks that `load` keeps it and selects the
    // first task visible under it. With "zzz" no task matches, so nothing is selected, the same
    // result as an empty document.
    for (const Case& c : cases) {
        session.setFilterQuery(c.filter);
        load(c.next, c.pending, c.done);
        EXPECT_EQ(selected(), c.expected) << c.name;
        EXPECT_EQ(session.filterQuery(), c.filter) << c.name;
    }
}

TEST_F(SessionStateTest, LoadReplacesIdsAndHistoryAndRoundTripsTheDocument) {
    const auto doc = document({"N"}, {"P"}, {"D"});
    session.load(doc);
    const QUuid first = idOf("N");
    select("P");
    session.deleteSelectedItem();
    ASSERT_TRUE(session.canUndo());
    // Reloading the same document must give fresh ids, clear the undo history and read back
    // unchanged. The unchanged commit count shows that a load saves nothing.
    const int commitsBefore = commits;
    session.load(doc);
    EXPECT_NE(idOf("N"), first);
    EXPECT_FALSE(session.canUndo());
    EXPECT_EQ(session.currentDocument(), doc);
    EXPECT_EQ(commits, commitsBefore);
}

TEST_F(SessionStateTest, RecoveryDocumentKeepsUncommittedTyping) {
    load({"N"}, {"P1", "P2"});
    select("P2");
    session.startEditingSelectedItem();
    session.updateInlineEditDraft("New title\nsecond line");
    // Opening the input row ends the inline edit, so the edit is reopened by id and its draft
    // typed again.
    session.beginAddingNewItem("");
    // The input row drops the edit; reopen the edit after it to have both open.
    session.startEditingItem(idOf("P2"));
    session.updateInlineEditDraft("New title\nsecond line");
    session.setInputDraft("Typed task");

    // The recovery document puts the input draft first as a new task. The edit draft's first line
    // becomes P2's title and the rest its note, while `currentDocument` still holds "P2".
    const auto recovery = session.recoveryDocument();
    EXPECT_EQ(session.currentDocument().inboxItems.last().title, "P2");
    ASSERT_EQ(recovery.inboxItems.size(), 3);
    EXPECT_EQ(recovery.inboxItems[0], (DocumentService::VeskTask{"Typed task", std::nullopt}));
    EXPECT_EQ(recovery.inboxItems[2], (DocumentService::VeskTask{"New title", QString("second line")}));

    // A draft of spaces only and an empty input draft add nothing, so recovery equals the saved
    // state.
    session.updateInlineEditDraft("   ");
    session.setInputDraft("");
    EXPECT_EQ(session.recoveryDocument(), session.currentDocument());
}

TEST_F(SessionStateTest, HidingTheWindowsDropsTypingWithoutSavingOrHistory) {
    load({"N"});
    session.beginAddingNewItem("half typed");
    // Dismissal closes the input row and empties its draft but keeps the selection, and it makes
    // no save and no undo step.
    session.prepareForPanelDismissal();
    EXPECT_FALSE(session.isCreatingNewItem());
    EXPECT_EQ(session.inputDraft(), "");
    EXPECT_EQ(selected(), "N");
    EXPECT_EQ(commits, 0);
    EXPECT_FALSE(session.canUndo());
}

TEST_F(SessionStateTest, HidingTheWindowsDuringACompletionPreviewKeepsTheTaskInPlace) {
    load({"N"}, {"P"});
    select("N");
    // Dismissing during the preview cancels it. Even after a full second of scheduled time N stays
    // in the working section, no animation remains and nothing is saved, while undo stays
    // available.
    session.toggleCompletionForSelectedItem();
    session.prepareForPanelDismissal();
    scheduler.advanceBy(1s);
    EXPECT_EQ(titles(TaskSection::working), QStringList({"N"}));
    EXPECT_TRUE(session.taskAnimations().isEmpty());
    EXPECT_EQ(commits, 0);
    EXPECT_TRUE(session.canUndo());
}

TEST_F(SessionStateTest, BlockedEditingStillAllowsCopyLinksAndInSectionMoveEnablement) {
    session.load({{}, {{"See https://example.com", std::nullopt}, {"Other", std::nullopt}}, {}});
    pasteboard.text = "Pasted";
    select("Other");
    // With editing blocked, actions that change the list are off, while copying, moving within a
    // section and opening a link stay on. Undo is off as well, even after a delete made while
    // unblocked.
    session.setEditingBlocked(true);
    EXPECT_FALSE(session.canBeginAddingNewItem());
    EXPECT_FALSE(session.canDeleteSelectedItem());
    EXPECT_FALSE(session.canPasteItemFromClipboard());
    EXPECT_TRUE(session.canCopySelectedItem());
    EXPECT_TRUE(session.canMoveSelectedItemUpInSection());
    select("See https://example.com");
    EXPECT_TRUE(session.canOpenFirstLinkForSelectedItem());
    session.setEditingBlocked(false);
    session.deleteSelectedItem();
    session.setEditingBlocked(true);
    EXPECT_FALSE(session.canUndo());
}

TEST_F(SessionStateTest, InSectionMoveTestsTheFullListNotTheFilteredOne) {
    load({"hidden", "match"});
    // Only "match" is visible, yet moving up is allowed and moving down is not, because the check
    // uses the full section, where "hidden" sits above "match" and nothing below it.
    session.setFilterQuery("match");
    EXPECT_EQ(selected(), "match");
    EXPECT_TRUE(session.canMoveSelectedItemUpInSection());
    EXPECT_FALSE(session.canMoveSelectedItemDownInSection());
}

TEST_F(SessionStateTest, AnOpenInlineEditDisablesEveryPerTaskAction) {
    load({"A", "https://example.com"}, {"B"}, {"C"});
    select("A");
    session.startEditingSelectedItem();
    // An inline edit open on A must disable every per-task action on every task, whatever its
    // section and whether or not it holds a link.
    for (const QString title : {"A", "https://example.com", "B", "C"}) {
        const QUuid id = idOf(title);
        EXPECT_FALSE(session.canEditItem(id) || session.canDeleteItem(id) || session.canCopyItem(id) ||
                     session.canOpenFirstLink(id) || session.canMoveItemToNext(id) ||
                     session.canMoveItemToPending(id) || session.canMoveItemToDone(id) ||
                     session.canReorderItem(id, *session.section(id)))
            << title.toStdString();
    }
    EXPECT_FALSE(session.canCopySelectedItem());
    EXPECT_FALSE(session.canMoveSelectedItemDownInSection());
}

} // namespace

// The owner writes the file in `onCommittedChange`: every observer of a committed change must find it saved,
// and hears of it once.
TEST_F(SessionStateTest, ObserversHearOfACommittedChangeOnceAndOnlyAfterItsSave) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> change;
    };
    const QList<Case> cases = {
        {"add", [] {}, [&] { session.addInboxItem("New", std::nullopt); }},
        {"edit",
         [&] {
             select("A");
             session.startEditingSelectedItem();
             session.updateInlineEditDraft("A2");
         },
         [&] { session.commitInlineEdit(); }},
        {"delete", [] {}, [&] { session.deleteItem(idOf("B")); }},
        {"paste", [&] { pasteboard.text = "Pasted"; }, [&] { session.pasteItemFromPasteboard(); }},
        {"undo", [&] { session.deleteItem(idOf("B")); }, [&] { session.undo(); }},
        {"reorder", [] {}, [&] { session.reorderItem(idOf("C"), TaskSection::inbox, 0, false); }},
        {"move up", [&] { select("C"); }, [&] { session.moveSelectedItemUp(); }},
        {"done task back to Pending", [&] { select("D"); },
         [&] { session.toggleCompletionForSelectedItem(); }},
        {"animated move",
         [&] {
             select("A");
             session.moveSelectedItemToPending();
         },
         [&] { scheduler.runPending(); }},
    };
    for (const Case& test : cases) {
        load({"A"}, {"B", "C"}, {"D"});
        test.prepare();
        // Reset after `prepare`, so the single expected entry of 1 means the observer ran once,
        // after exactly one save.
        commits = 0;
        QList<int> commitsSeen;
        {
            // Leaving this scope destroys the context object, which ends the connection before the
            // next case.
            const QObject observer;
            session.taskList().connectChanges(&observer, [&] { commitsSeen.append(commits); });
            test.change();
        }
        EXPECT_EQ(commitsSeen, QList<int>({1})) << test.name;
    }
}
