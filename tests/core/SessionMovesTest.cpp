/*
 * Tests moves of tasks between Next, Pending and Done (working, inbox and completed in the code)
 * and within a section, stepping the fixture's scheduler through each timed phase. These phases
 * are the 280 ms wait before a Pending task goes to Next, the 400 ms completion preview, the list
 * change queued for the next turn and the 320 ms transition after it. Each test checks where the
 * task lands, which row is selected afterwards, and how many commits and undo steps result.
 * Several tests start moves that overlap, or delete, complete or reorder tasks while a move is
 * under way.
 */
#include "SessionFixture.h"

#include <cstring>

using namespace std::chrono_literals;

namespace {

class SessionMovesTest : public SessionFixture {
protected:
    // The panel's t key: to Next when the selected task can go there, otherwise to Pending.
    void pressT() {
        // Next is tried first, so a task that may go to Next never goes to Pending; when neither
        // move is allowed the key does nothing.
        if (session.canMoveSelectedItemToNext())
            session.moveSelectedItemToNext();
        else if (session.canMoveSelectedItemToPending())
            session.moveSelectedItemToPending();
    }
    // "t" and " " (Space), one after another with no time between them.
    void pressKeys(const char* keys) {
        // Every character other than 't' counts as Space.
        for (const char* key = keys; *key; ++key)
            *key == 't' ? pressT() : session.toggleCompletionForSelectedItem();
    }
};

TEST_F(SessionMovesTest, SinglePressMovesAPendingTaskToTheBottomOfNextAfterTheWait) {
    load({"N"}, {"P1", "P2"});
    select("P1");
    session.toggleTodayForSelectedItem();
    // This is one millisecond short of the 280 ms wait, so nothing has moved and no undo step
    // exists yet.
    scheduler.advanceBy(279ms);
    EXPECT_EQ(titles(TaskSection::inbox), QStringList({"P1", "P2"}));
    EXPECT_FALSE(session.canUndo());
    scheduler.runNext(); // the wait ends and the move starts: undo step, shell, selection
    EXPECT_TRUE(session.completionShell());
    EXPECT_EQ(selected(), "P2");
    EXPECT_EQ(commits, 0);
    scheduler.runPending(); // the animated list change on the next turn
    EXPECT_EQ(titles(TaskSection::working), QStringList({"N", "P1"}));
    EXPECT_EQ(commits, 1);
    EXPECT_TRUE(session.hasActiveTaskTransition());
    // After the 320 ms transition the move is over, and a single undo step puts P1 back at the top
    // of Pending.
    scheduler.advanceBy(320ms);
    EXPECT_FALSE(session.hasActiveTaskTransition());
    session.undo();
    EXPECT_EQ(titles(TaskSection::inbox), QStringList({"P1", "P2"}));
    EXPECT_FALSE(session.canUndo());
}

TEST_F(SessionMovesTest, SecondPressWithinTheWaitMovesToTheTopAtOnce) {
    load({"N"}, {"P"});
    select("P");
    session.toggleTodayForSelectedItem();
    scheduler.advanceBy(100ms);
    // A second press at 100 ms, inside the wait, moves P to the top of Next at once rather than
    // the bottom; the two presses make one commit and one undo step, and the first wait never
    // fires.
    select("P");
    session.toggleTodayForSelectedItem();
    scheduler.runPending();
    EXPECT_EQ(titles(TaskSection::working), QStringList({"P", "N"}));
    scheduler.advanceBy(1s);
    EXPECT_EQ(titles(TaskSection::working), QStringList({"P", "N"}));
    EXPECT_EQ(commits, 1);
    session.undo();
    EXPECT_EQ(titles(TaskSection::inbox), QStringList({"P"}));
    EXPECT_FALSE(session.canUndo());
}

TEST_F(SessionMovesTest, APressOnAnotherPendingTaskDropsTheFirstWait) {
    load({}, {"A", "B"});
    select("A");
    session.toggleTodayForSelectedItem();
    scheduler.advanceBy(100ms);
    select("B");
    session.toggleTodayForSelectedItem();
    // The wait starts again for B: at 100 + 279 ms nothing has moved, at 380 ms (280 ms after B's
    // press) B moves, and A never does.
    scheduler.advanceBy(279ms);
    EXPECT_EQ(titles(TaskSection::inbox), QStringList({"A", "B"}));
    scheduler.advanceBy(1ms);
    scheduler.runPending();
    EXPECT_EQ(titles(TaskSection::inbox), QStringList({"A"}));
    EXPECT_EQ(titles(TaskSection::working), QStringList({"B"}));
}

TEST_F(SessionMovesTest, TheDelayedMoveSelectsTheRowThatTookTheTasksPlace) {
    load({}, {"A", "B", "C"});
    select("A");
    session.toggleTodayForSelectedItem();
    // The selection walks on to C during the wait, but when the move fires it goes to B, the row
    // now first in Pending, rather than staying on C.
    session.moveSelectionDown();
    session.moveSelectionDown();
    EXPECT_EQ(selected(), "C");
    scheduler.advanceBy(280ms);
    EXPECT_EQ(selected(), "B");
}

TEST_F(SessionMovesTest, ANextTaskGoesToTheTopOfPendingAndDropsAWaitingMove) {
    load({"N"}, {"P1", "P2"});
    select("P1");
    session.toggleTodayForSelectedItem();
    select("N");
    // A Next task goes to the top of Pending at once, and this drops P1's waiting move, leaving a
    // single commit.
    session.toggleTodayForSelectedItem();
    scheduler.advanceBy(1s);
    EXPECT_EQ(titles(TaskSection::inbox), QStringList({"N", "P1", "P2"}));
    EXPECT_EQ(titles(TaskSection::working), QStringList());
    EXPECT_EQ(commits, 1);
}

TEST_F(SessionMovesTest, DoneTasksGoToTheBottomOfNextOrAtOnceToTheTopOfPending) {
    load({"N"}, {"P"}, {"D1", "D2"});
    select("D1");
    session.moveSelectedItemToNext();
    // The Done-to-Next move waits for the queued list change and lands at the bottom; the
    // Done-to-Pending move lands at the top at once, with no transition.
    scheduler.runPending();
    EXPECT_EQ(titles(TaskSection::working), QStringList({"N", "D1"}));
    scheduler.advanceBy(320ms);

    select("D2");
    session.moveSelectedItemToPending();
    EXPECT_EQ(titles(TaskSection::inbox), QStringList({"D2", "P"}));
    EXPECT_FALSE(session.hasActiveTaskTransition());
    EXPECT_EQ(commits, 2);
}

TEST_F(SessionMovesTest, CompletionPreviewsThenMovesToTheTopOfDone) {
    load({"N1", "N2", "N3"}, {}, {"D"});
    select("N1");
    session.toggleCompletionForSelectedItem();
    EXPECT_EQ(selected(), "N2");
    EXPECT_EQ(session.taskAnimations().value(idOf("N1")), TaskAnimationState::completionPreview);
    // Timeline: N1's preview starts at 0 and hands the selection to N2; N2 is completed at 50 ms;
    // the press on N1 is refused. N1 reaches the top of Done at 400 ms and N2 goes above it at 450
    // ms, each with its own commit.
    scheduler.advanceBy(50ms);
    session.toggleCompletionForSelectedItem(); // completes N2 too
    select("N1");
    session.toggleCompletionForSelectedItem(); // refused while its preview runs
    scheduler.advanceBy(349ms);
    EXPECT_EQ(titles(TaskSection::working), QStringList({"N1", "N2", "N3"}));
    EXPECT_EQ(commits, 0);
    scheduler.advanceBy(1ms);
    EXPECT_EQ(titles(TaskSection::completed), QStringList({"N1", "D"}));
    EXPECT_EQ(commits, 1);
    scheduler.advanceBy(50ms);
    EXPECT_EQ(titles(TaskSection::completed), QStringList({"N2", "N1", "D"}));
    EXPECT_EQ(titles(TaskSection::working), QStringList({"N3"}));
    EXPECT_EQ(commits, 2);
    scheduler.advanceBy(320ms);
    EXPECT_FALSE(session.hasActiveTaskTransition());
}

TEST_F(SessionMovesTest, CompletingAWaitingPendingTaskCancelsItsMoveToNext) {
    load({}, {"P"});
    select("P");
    session.toggleTodayForSelectedItem();
    select("P");
    // Completing P during its wait cancels the move to Next, so P only reaches Done and only one
    // commit is made.
    session.toggleCompletionForSelectedItem();
    scheduler.advanceBy(2s);
    EXPECT_EQ(titles(TaskSection::completed), QStringList({"P"}));
    EXPECT_EQ(titles(TaskSection::working), QStringList());
    EXPECT_EQ(commits, 1);
}

// Keys pressed with no time between them, so that one move's list change is still queued when the next
// move starts, and completion previews end in the same turn. Every move must land, be saved and leave one
// undo step; undoing them all gives back the document as loaded.
TEST_F(SessionMovesTest, MovesStartedInQuickSuccessionAllLand) {
    // The key count is also the expected number of commits and of undo steps. Example "tt" on A,
    // B, C with P: A may not go to Next, so it goes to the top of Pending and B is selected; B
    // then goes above it, giving B, A, P.
    struct Case {
        const char* keys; // "t" as the panel's t key, " " as Space; each moves one task
        Titles next, pending, done;
        Titles expectedNext, expectedPending, expectedDone;
    };
    const QList<Case> cases = {
        {"tt", {"A", "B", "C"}, {"P"}, {}, {"C"}, {"B", "A", "P"}, {}},
        {"tt", {}, {}, {"A", "B", "C"}, {"A", "B"}, {}, {"C"}},
        {"  ", {"A", "B", "C"}, {}, {"D"}, {"C"}, {}, {"B", "A", "D"}},
        {"   ", {"A", "B", "C", "E"}, {}, {}, {"E"}, {}, {"C", "B", "A"}},
        {"t ", {"A", "B", "C"}, {}, {}, {"C"}, {"A"}, {"B"}},
        {"t t", {"A", "B", "C", "E"}, {}, {}, {"E"}, {"C", "A"}, {"B"}},
    };
    for (const Case& c : cases) {
        // Failures are labelled with the keys and the loaded Next titles.
        SCOPED_TRACE(::testing::Message() << '"' << c.keys << "\" on " << c.next.join(',').toStdString());
        load(c.next, c.pending, c.done);
        const auto loaded = session.currentDocument();
        const int moves = int(std::strlen(c.keys));
        commits = 0;
        pressKeys(c.keys);
        // Two seconds cover every wait, preview, list change and transition the keys can start.
        scheduler.advanceBy(2s);
        EXPECT_EQ(titles(TaskSection::working), c.expectedNext);
        EXPECT_EQ(titles(TaskSection::inbox), c.expectedPending);
        EXPECT_EQ(titles(TaskSection::completed), c.expectedDone);
        EXPECT_EQ(commits, moves);
        // Each undo also commits, so the count ends at twice the moves, with no undo left and the
        // document as loaded.
        for (int undos = 0; undos < moves; ++undos) {
            EXPECT_TRUE(session.canUndo()) << "after " << undos << " undos";
            session.undo();
        }
        EXPECT_FALSE(session.canUndo());
        EXPECT_EQ(session.currentDocument(), loaded);
        EXPECT_EQ(commits, 2 * moves);
    }
}

// The second move starts while the first one's list change is still queued; its undo step must hold the
// first move as done, so that undo steps back one move at a time.
TEST_F(SessionMovesTest, AMoveStartedBeforeTheLastOnesListChangeIsUndoneOnItsOwn) {
    for (const char* keys : {"tt", "t "}) {
        SCOPED_TRACE(keys);
        load({"A", "B", "C"});
        select("A");
        pressKeys(keys);
        scheduler.advanceBy(2s);
        // The first undo takes back only B's move (to Pending for "tt", to Done for "t "), and the
        // selection returns to B; the second undo returns A.
        session.undo();
        EXPECT_EQ(titles(TaskSection::working), QStringList({"B", "C"}));
        EXPECT_EQ(titles(TaskSection::inbox), QStringList({"A"}));
        EXPECT_EQ(selected(), "B");
        session.undo();
        EXPECT_EQ(titles(TaskSection::working), QStringList({"A", "B", "C"}));
        EXPECT_EQ(selected(), "A");
    }
}

TEST_F(SessionMovesTest, ATodayWaitAndACompletionPreviewEndingInTheSameTurnBothLand) {
    load({"N1", "N2"}, {"P"});
    select("N1");
    session.toggleCompletionForSelectedItem();
    scheduler.advanceBy(120ms);
    select("P");
    // N1 was completed at 0 and P is pressed at 120 ms, so both phases end at 400 ms in the same
    // turn; both moves still land, with two commits.
    session.toggleTodayForSelectedItem(); // its 280 ms end with N1's 400 ms
    scheduler.advanceBy(1s);
    EXPECT_EQ(titles(TaskSection::working), QStringList({"N2", "P"}));
    EXPECT_EQ(titles(TaskSection::completed), QStringList({"N1"}));
    EXPECT_EQ(commits, 2);
}

TEST_F(SessionMovesTest, ATaskDeletedWhileItsMoveIsUnderWayDoesNotComeBack) {
    load({"A", "B"});
    select("A");
    session.toggleTodayForSelectedItem();
    // A has left Next for Pending and is deleted while that move is still under way; the rest of
    // the move must not bring it back or leave a transition running.
    session.deleteItem(idOf("A"));
    scheduler.advanceBy(1s);
    EXPECT_EQ(session.inboxItemIDs().size(), 0);
    EXPECT_EQ(titles(TaskSection::working), QStringList({"B"}));
    EXPECT_FALSE(session.hasActiveTaskTransition());
}

TEST_F(SessionMovesTest, AnimatedListChangeTellsViewsTheShellLeft) {
    load({"N"});
    select("N");
    session.toggleTodayForSelectedItem();
    QList<QUuid> left;
    // Connected after the toggle, so the list only records what the queued list change emits.
    QObject::connect(&session.timedMoves(), &TimedMoves::shellLeft,
                     [&](const CompletionShellState& shell) { left.append(shell.itemID); });
    scheduler.runPending();
    EXPECT_EQ(left, QList<QUuid>({idOf("N")}));
}

TEST_F(SessionMovesTest, MovingWithinASectionSwapsWithTheFullListNeighbour) {
    load({"A", "hidden", "B match"});
    session.setFilterQuery("match");
    select("B match");
    // With "match", "hidden" is shown nowhere but still lies between A and B in the full list;
    // moving up swaps B with "hidden", not with A.
    session.moveSelectedItemUp();
    EXPECT_EQ(titles(TaskSection::working), QStringList({"A", "B match", "hidden"}));
    EXPECT_EQ(selected(), "B match");
    EXPECT_EQ(commits, 1);

    load({"A", "B"});
    select("B");
    const int revealsBefore = reveals;
    // B is already last, so moving it down commits nothing, reveals nothing and leaves no undo
    // step; the count keeps its earlier value of 1.
    session.moveSelectedItemDown();
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(reveals, revealsBefore);
    EXPECT_FALSE(session.canUndo());
}

TEST_F(SessionMovesTest, ReorderClampsTheIndexAndHonoursPreserveSelection) {
    struct Case {
        QString dragged;
        qsizetype index;
        bool preserveSelection;
        QStringList expected;
        QString selection;
        int commits;
    };
    // Index 10 is clamped to the end; preserveSelection keeps C selected, otherwise the dragged A
    // is selected. B at 1 and C at 99 (clamped to 2) are already in place, so nothing commits and
    // C stays selected. At -5, C is clamped to 0 and goes to the top.
    const QList<Case> cases = {
        {"A", 10, true, {"B", "C", "A"}, "C", 1},  {"A", 10, false, {"B", "C", "A"}, "A", 1},
        {"B", 1, false, {"A", "B", "C"}, "C", 0},  {"C", 99, false, {"A", "B", "C"}, "C", 0},
        {"C", -5, false, {"C", "A", "B"}, "C", 1},
    };
    for (const Case& c : cases) {
        load({}, {"A", "B", "C"});
        select("C");
        commits = 0;
        session.reorderItem(idOf(c.dragged), TaskSection::inbox, c.index, c.preserveSelection);
        EXPECT_EQ(titles(TaskSection::inbox), c.expected) << c.dragged.toStdString() << c.index;
        EXPECT_EQ(selected(), c.selection);
        EXPECT_EQ(commits, c.commits);
    }
}

TEST_F(SessionMovesTest, ReorderIsRefusedDuringAnyTransitionAndForAnotherSection) {
    load({"N"}, {"A", "B"});
    // Reordering into a section the task is not in is refused.
    EXPECT_FALSE(session.canReorderItem(idOf("A"), TaskSection::working));
    select("N");
    session.toggleCompletionForSelectedItem();
    // Reordering is refused during the 400 ms preview and during the 320 ms after it, and allowed
    // only once both are over.
    EXPECT_FALSE(session.canReorderItem(idOf("A"), TaskSection::inbox));
    scheduler.advanceBy(400ms);
    EXPECT_FALSE(session.canReorderItem(idOf("A"), TaskSection::inbox));
    scheduler.advanceBy(320ms);
    EXPECT_TRUE(session.canReorderItem(idOf("A"), TaskSection::inbox));
}

TEST_F(SessionMovesTest, ContextMenuMovesKeepTheEarlierSelection) {
    load({"N"}, {"P1", "P2"});
    select("P2");
    // Moves started from the context menu act on the given task and keep P2 selected.
    session.moveItemToDone(idOf("P1"));
    EXPECT_EQ(selected(), "P2");
    session.moveItemToNext(idOf("P2")); // waits; the later step selects the row that took its place
    EXPECT_EQ(selected(), "P2");
    scheduler.advanceBy(280ms);
    // P2 leaves an empty Pending, so its row goes to P1, which now heads Done right after it.
    EXPECT_EQ(selected(), "P1");
}

} // namespace
