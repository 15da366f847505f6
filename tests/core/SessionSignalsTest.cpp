/*
 * Checks which signals the session's task list, list session and timed moves send for each
 * operation, in what order, and how many saves had happened when each one came. The constructor
 * connects every signal to a recorder that appends the signal's name to `heard` and the current
 * `commits` count to `commitsHeard`. `forget` clears both and resets `commits`, so each check
 * loads and prepares first, then forgets, then runs only the operation under test. The timed-move
 * test drives the fixture's `scheduler` through each stage of a completion.
 */
#include "SessionFixture.h"

using namespace std::chrono_literals;

namespace {

// Every signal of the session's parts, by name, with the commits made when it came.
class SessionSignalsTest : public SessionFixture {
protected:
    // Connecting in the constructor means emissions from every later `load` and preparation are
    // recorded too, which is why each test calls `forget` before the step it checks.
    SessionSignalsTest() {
        const TaskList& tasks = session.taskList();
        hear(&tasks, &TaskList::inserted, "inserted");
        hear(&tasks, &TaskList::removed, "removed");
        hear(&tasks, &TaskList::moved, "moved");
        hear(&tasks, &TaskList::edited, "edited");
        hear(&tasks, &TaskList::reloaded, "reloaded");
        const ListSession& list = session.listSession();
        hear(&list, &ListSession::selectionChanged, "selection");
        hear(&list, &ListSession::editStateChanged, "edit");
        hear(&list, &ListSession::filterChanged, "filter");
        hear(&list, &ListSession::revealRequested, "reveal");
        const TimedMoves& moves = session.timedMoves();
        hear(&moves, &TimedMoves::transitionsChanged, "transitions");
        hear(&moves, &TimedMoves::shellLeft, "shellLeft");
    }

    // The lambda takes no arguments, so it fits any of these signals whatever they carry. `name`
    // is captured as a pointer and must outlive the connection, which the string literals passed
    // here do.
    template <typename Sender, typename Signal>
    void hear(const Sender* sender, Signal signal, const char* name) {
        QObject::connect(sender, signal, [this, name] {
            heard.append(name);
            commitsHeard.append(commits);
        });
    }

    // Resetting `commits` here makes each count in `commitsHeard` relative to the operation that
    // follows.
    void forget() {
        heard.clear();
        commitsHeard.clear();
        commits = 0;
    }

    QStringList heard;
    QList<int> commitsHeard;
};

TEST_F(SessionSignalsTest, EachOperationTellsWhatItChangedOnceAndACommitAfterItsSave) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> operation;
        // The exact ordered list expected; an empty list means nothing at all may be sent, as when
        // stepping down from D, the last task, or selecting A again.
        QStringList signalNames;
    };
    const QList<Case> cases = {
        {"step", [&] { select("A"); }, [&] { session.moveSelectionDown(); }, {"selection", "reveal"}},
        {"step past the end", [&] { select("D"); }, [&] { session.moveSelectionDown(); }, {}},
        {"same selection", [&] { select("A"); }, [&] { select("A"); }, {}},
        {"copy of another task", [&] { select("A"); }, [&] { session.copyItemToPasteboard(idOf("B")); }, {}},
        {"editing blocked again", [] {}, [&] { session.setEditingBlocked(false); }, {}},
        {"same search text", [] {}, [&] { session.setFilterQuery(QString()); }, {}},
        {"search text",
         [&] { select("A"); },
         [&] { session.setFilterQuery("C"); },
         {"filter", "selection", "reveal"}},
        {"input draft",
         [&] { session.beginAddingNewItem(QString()); },
         [&] { session.setInputDraft("x"); },
         {"edit"}},
        {"add from the input row",
         [&] { session.beginAddingNewItem("New"); },
         [&] { session.addItemFromInput(); },
         {"inserted", "edit", "selection", "reveal"}},
        {"edit",
         [&] {
             select("A");
             session.startEditingSelectedItem();
             session.updateInlineEditDraft("A2");
         },
         [&] { session.commitInlineEdit(); },
         {"edited", "edit"}},
        {"delete",
         [&] { select("B"); },
         [&] { session.deleteSelectedItem(); },
         {"removed", "selection", "reveal"}},
        {"move down", [&] { select("B"); }, [&] { session.moveSelectedItemDown(); }, {"moved", "reveal"}},
        {"undo", [&] { session.deleteItem(idOf("B")); }, [&] { session.undo(); }, {"reloaded", "selection"}},
        {"Space on a task: the preview",
         [&] { select("A"); },
         [&] { session.toggleCompletionForSelectedItem(); },
         {"selection", "transitions"}},
    };
    // Each case reloads the same document: A in the first section, B and C in the second, D in the
    // third. Earlier cases therefore leave nothing behind.
    for (const Case& test : cases) {
        load({"A"}, {"B", "C"}, {"D"});
        test.prepare();
        forget();
        test.operation();
        EXPECT_EQ(heard, test.signalNames) << test.name;
        // Each recorded count must equal the final one, so a signal sent before the operation's
        // save would show a smaller number and fail.
        for (const int seen : commitsHeard)
            EXPECT_EQ(seen, commits) << test.name;
    }
}

// A Space press on a Pending task: the preview at the key, then the move to Done on a later turn, its shell
// giving way to the task, then the shell's end.
TEST_F(SessionSignalsTest, ATimedMoveTellsEachStageOnce) {
    load({"A"}, {"B", "C"});
    select("B");
    forget();
    // The press only starts the preview: the selection and the transitions change, and nothing
    // moves yet.
    session.toggleCompletionForSelectedItem();
    EXPECT_EQ(heard, QStringList({"selection", "transitions"}));
    forget();
    // Stopping 1 ms short of the preview's end and running only the next scheduled job must give a
    // transitions change alone.
    scheduler.advanceBy(SessionController::completionPreviewDuration - 1ms);
    scheduler.runNext();
    EXPECT_EQ(heard, QStringList({"transitions"}));
    forget();
    // Running what remains performs the move. `QList<int>(4, 1)` is four entries of 1, so all four
    // signals come after the single save.
    scheduler.runPending();
    EXPECT_EQ(heard, QStringList({"shellLeft", "transitions", "moved", "reveal"}));
    EXPECT_EQ(commitsHeard, QList<int>(4, 1));
    forget();
    // After the shell clearing delay, one last transitions change comes and no transition is left
    // active.
    scheduler.advanceBy(SessionController::shellClearingDelay);
    EXPECT_EQ(heard, QStringList({"transitions"}));
    EXPECT_FALSE(session.hasActiveTaskTransition());
}

} // namespace
