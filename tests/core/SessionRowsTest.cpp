/*
 * Checks the session's rendered row list and the filter, stepping and hand-on rules read from it.
 * The rows are spacers, separators, task rows, the input row and completion shells. Fixed cases
 * sit beside random runs that are compared with models written here: expectedTitles works out the
 * visible titles with TextRules, and stepOverRows and handOnOverRows work out the expected
 * selection from the rows alone. How search texts are prepared is measured by counting the
 * scheduler turns that preparation takes.
 */
#include "SessionFixture.h"
#include "core/TextRules.h"

#include <array>
#include <functional>
#include <random>

using namespace std::chrono_literals;

namespace {

class SessionRowsTest : public SessionFixture {
protected:
    using Check =
        std::function<void(const QList<QUuid>& tasks, int run, const std::function<int(int)>& pick)>;
    void forRandomRowLists(unsigned seed, const Check& check);

    // The titles of the task rows, in order.
    QStringList shownTitles() const {
        QStringList shown;
        // Spacers, separators, shells and the input row are skipped.
        for (const RenderedRow& row : session.renderedRows()) {
            if (const auto* task = row.as<RenderedRow::Task>())
                shown.append(session.itemsByID().find(task->id)->title);
        }
        return shown;
    }
    // Runs the queued work a turn at a time; how many turns it took.
    int turnsUntilIdle() {
        int turns = 0;
        // runNext is false once nothing is queued, so the count is the number of turns that did
        // work.
        while (scheduler.runNext())
            ++turns;
        return turns;
    }
};

TEST_F(SessionRowsTest, EmptySessionHasSpacersAndSeparatorsWithInputRowThird) {
    // An empty session has five rows, one spacer per section with separators between.
    EXPECT_EQ(rowIDs(), QStringList({"spacer-working", "separator-working", "spacer-inbox", "separator-inbox",
                                     "spacer-completed"}));
    for (const RenderedRow& row : session.renderedRows()) {
        if (const auto* spacer = row.as<RenderedRow::Spacer>()) {
            EXPECT_EQ(spacer->height, 12);
        }
    }
    session.beginAddingNewItem("draft");
    const RenderedRows rows = session.renderedRows();
    ASSERT_EQ(rows.size(), 6);
    // The input row goes in at index 2, right after the working spacer and separator.
    EXPECT_EQ(rows.at(2), RenderedRow(RenderedRow::Input{"draft"}));
}

TEST_F(SessionRowsTest, TaskRowIdentifiersCarrySectionAndUpperCaseUuid) {
    load({"A"}, {}, {"Z"});
    const QUuid a = idOf("A");
    // Example: "task-working-" followed by the 36-character upper-case UUID without braces.
    const QString expected = "task-working-" + a.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(rowIDs().first(), expected);
    EXPECT_EQ(RenderedRow::taskRowID(a, TaskSection::working), expected);
    EXPECT_EQ(expected.size(), QString("task-working-").size() + 36);
    // The last row is the Done task, marked as completed.
    const RenderedRow last = session.renderedRows().at(session.renderedRows().size() - 1);
    const auto* done = last.as<RenderedRow::Task>();
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->isCompleted);
}

TEST_F(SessionRowsTest, FilterMatchesTitleOrNoteCaseInsensitivelyAndIgnoresBlankQueries) {
    session.load({{{"Call Ana", QString("bring the lease")}},
                  {{"buy milk", std::nullopt}},
                  {{QString::fromUtf8("Große Straße"), std::nullopt}}});
    struct Case {
        QString query;
        QStringList visibleTitles;
    };
    // The filter matches notes, ignores case, matches ß with "ss" and treats a whitespace-only
    // query as no filter.
    const QList<Case> cases = {
        {"LEASE", {"Call Ana"}},
        {"MILK", {"buy milk"}},
        {"grosse STRASSE", {QString::fromUtf8("Große Straße")}},
        {"  \n ", {"Call Ana", "buy milk", QString::fromUtf8("Große Straße")}},
        {"nothing like it", {}},
    };
    for (const Case& c : cases) {
        session.setFilterQuery(c.query);
        QStringList visible;
        for (const RenderedRow& row : session.renderedRows()) {
            if (const auto* task = row.as<RenderedRow::Task>())
                visible.append(session.itemsByID().find(task->id)->title);
        }
        EXPECT_EQ(visible, c.visibleTitles) << c.query.toStdString();
    }
    // With every task hidden, the five rows that are left match the empty session's count.
    EXPECT_EQ(session.renderedRows().size(), 5);
}

// The list filters with the text rule, whether a task's text is ASCII alone or not, in its title or note.
TEST_F(SessionRowsTest, FilterFindsWhatTheTextRuleFinds) {
    struct Case {
        // Escapes in a narrow literal, turned into a QString with fromUtf8.
        const char* title; // UTF-8
        std::optional<QString> note;
        const char* query;
    };
    const QList<Case> cases = {
        {"Buy MILK", std::nullopt, "milk"},
        {"Buy milk", QString("at the SHOP"), "milk\nat the s"},
        {"Buy milk", std::nullopt, "milk\nat"},
        {"Kilo", std::nullopt, "\u212a"},          // the Kelvin sign folds to k
        {"Pass", std::nullopt, "pa\u017f"},        // and the long s to s
        {"Cafe", std::nullopt, "caf\u00e9"},       // ASCII text, a query that is not
        {"Caf\u00e9", std::nullopt, "CAFE\u0301"}, // composed and decomposed
        {"Caf\u00e9", std::nullopt, "cafe"},
        {"Stra\u00dfe", QString("ok"), "STRASSE\nOK"},
        {"plain", QString::fromUtf8("\u00fcber"), "\u00dcBER"},
        {"\ufb01le", std::nullopt, "FILE"},
    };
    for (const Case& c : cases) {
        const QString title = QString::fromUtf8(c.title);
        session.load({{{title, c.note}}, {}, {}});
        const QString query = QString::fromUtf8(c.query);
        session.setFilterQuery(query);
        const SessionItem item{{}, title, c.note};
        // The expected result comes from the text rule itself, so the list must agree with
        // searchKeyContains on the item's editorText for every case.
        const bool expected = TextRules::searchKeyContains(TextRules::searchKey(item.editorText()),
                                                           TextRules::searchFolded(query));
        // Row 0 is a task row only when the single task is shown; otherwise it is a spacer and the
        // result is false.
        EXPECT_EQ(session.renderedRows().at(0).as<RenderedRow::Task>() != nullptr, expected)
            << c.title << " / " << c.query;
        // The filter is cleared so the next load starts unfiltered.
        session.setFilterQuery("");
    }
}

// The rows are kept between changes; typing, deleting the search text and changing, moving and pasting the
// tasks under it, the search field keeping the tasks' texts prepared or not, must give the rows built afresh.
TEST_F(SessionRowsTest, RowsFollowEveryChangeOfTasksAndSearchText) {
    // This model of the rows: the query trimmed and folded, every task whose search key contains
    // it, in section order; an empty query shows everything.
    const auto expectedTitles = [this] {
        const QString query =
            TextRules::searchFolded(TextRules::trimmedWhiteSpaceAndLineBreaks(session.filterQuery()));
        QStringList visible;
        for (TaskSection section : allTaskSections) {
            for (const QUuid& id : session.itemIDs(section)) {
                const SessionItem* item = session.itemsByID().find(id);
                if (query.isEmpty() ||
                    TextRules::searchKeyContains(TextRules::searchKey(item->editorText()), query))
                    visible.append(item->title);
            }
        }
        return visible;
    };
    // The fixed seed makes the 600 steps the same on every run.
    std::mt19937 random(11);
    const auto pick = [&](int count) { return int(random() % unsigned(count)); };
    const QStringList words = {"apple", "Banana", QString::fromUtf8("b\u00e9rry"), "cherry", "date"};
    const auto selectAny = [&] {
        const RenderedRows rows = session.renderedRows();
        const RenderedRow row = rows.at(pick(int(rows.size())));
        if (const auto* task = row.as<RenderedRow::Task>())
            session.select(SessionSelection::task(task->id));
    };
    load({"apple 1", "Banana 2"}, {QString::fromUtf8("b\u00e9rry 3")}, {"cherry 4"});
    session.setSearchFieldFocused(true);
    for (int step = 0; step < 600; ++step) {
        switch (pick(12)) {
        case 0:
            // Appends one of 'a', 'e' or 'r'.
            session.setFilterQuery(session.filterQuery() + "aer"[pick(3)]);
            break;
        case 1:
            session.setFilterQuery(
                session.filterQuery().chopped(std::min<qsizetype>(1, session.filterQuery().size())));
            break;
        case 2:
            session.addInboxItem(words.at(pick(words.size())) + QString::number(step), std::nullopt);
            // After an addition the query becomes a single letter, so new tasks often fall under
            // it.
            session.setFilterQuery(QString(1, "bcae"[pick(4)]));
            break;
        case 3:
            selectAny();
            session.deleteSelectedItem();
            break;
        case 4:
            selectAny();
            session.startEditingSelectedItem();
            session.updateInlineEditDraft(words.at(pick(words.size())) + " edited " + QString::number(step));
            session.commitInlineEdit();
            break;
        case 5:
            session.undo();
            break;
        case 6:
            session.redo();
            break;
        case 7:
            selectAny();
            // One of three member pointers is picked and invoked on the session.
            std::invoke(std::array{&SessionController::moveSelectedItemToNext,
                                   &SessionController::moveSelectedItemToPending,
                                   &SessionController::moveSelectedItemToDone}[pick(3)],
                        session);
            // Five seconds let any wait, preview and transition finish before the rows are
            // compared.
            scheduler.advanceBy(5s);
            break;
        case 8:
            selectAny();
            pick(2) ? session.moveSelectedItemUp() : session.moveSelectedItemDown();
            break;
        case 9:
            selectAny();
            if (const auto id = session.selection().taskID())
                session.reorderItem(*id, *session.section(*id), pick(8), false);
            break;
        case 10:
            selectAny();
            pasteboard.setString(words.at(pick(words.size())) + " pasted " + QString::number(step));
            session.pasteItemFromPasteboard();
            break;
        case 11:
            // Focus is kept three times in four; runPending lets a queued preparation slice run.
            session.setSearchFieldFocused(pick(4) != 0);
            scheduler.runPending();
            break;
        }
        // ASSERT stops at the first step where the kept rows and the model differ.
        ASSERT_EQ(shownTitles(), expectedTitles())
            << "step " << step << " filter " << session.filterQuery().toStdString();
    }
}

// The search field taking the keys prepares the tasks' texts a slice per turn of the queue; a key typed
// before they are all prepared finds what the text rule finds, and the field giving up the keys with
// nothing searched for ends the preparation.
TEST_F(SessionRowsTest, SearchFieldWithTheKeysPreparesTheTextsASliceATurn) {
    Titles manyTitles;
    // 3000 long titles are loaded, 1000 in Next and 2000 in Done.
    for (int i = 0; i < 3000; ++i)
        manyTitles.append(QString("task %1 ").arg(i) + QString(100, u'x'));
    load(manyTitles.mid(0, 1000), {}, manyTitles.mid(1000));
    session.setSearchFieldFocused(true);
    // At least three turns show that the texts are prepared over several turns rather than all at
    // once.
    EXPECT_GE(turnsUntilIdle(), 3);

    session.setSearchFieldFocused(false);
    session.setSearchFieldFocused(true);
    // Only one slice has run when the key arrives, yet the search finds the last task; the
    // trailing space rules out other numbers starting with 2999.
    ASSERT_TRUE(scheduler.runNext());
    session.setFilterQuery("TASK 2999 ");
    EXPECT_EQ(shownTitles(), QStringList{manyTitles.last()});
    EXPECT_EQ(turnsUntilIdle(), 1);

    session.setFilterQuery("");
    session.setSearchFieldFocused(false);
    session.setSearchFieldFocused(true);
    session.setSearchFieldFocused(false);
    // Giving up the focus with an empty query leaves one queued turn, not the several slices a
    // full preparation needs.
    EXPECT_EQ(turnsUntilIdle(), 1);
}

// A long list's texts are prepared a slice per turn from its load on and kept while it is open, so neither
// the search field taking the keys, again and again, nor a search that came and went leaves any to prepare
// at a key; they follow the list's changes meanwhile.
TEST_F(SessionRowsTest, LongListKeepsItsSearchTextsPreparedFromItsLoadOn) {
    Titles manyTitles;
    // 6000 titles, 1000 in Next and 5000 in Done.
    for (int i = 0; i < 6000; ++i)
        manyTitles.append(QString("task %1 ").arg(i) + QString(100, u'x'));
    load(manyTitles.mid(0, 1000), {}, manyTitles.mid(1000));
    // Nothing has focused the search field yet; the turns come from the load.
    EXPECT_GE(turnsUntilIdle(), 3);
    const auto nothingLeftToPrepare = [&](const char* after) {
        session.setSearchFieldFocused(true);
        // At most one turn after focusing means there was nothing left to prepare.
        EXPECT_LE(turnsUntilIdle(), 1) << after;
        session.setSearchFieldFocused(false);
    };
    nothingLeftToPrepare("the first focus");
    nothingLeftToPrepare("the focus given up");
    session.setFilterQuery("TASK 1");
    session.setFilterQuery("");
    nothingLeftToPrepare("a search ended");

    session.addInboxItem("added task", std::nullopt);
    nothingLeftToPrepare("a change");
    session.setFilterQuery("ADDED");
    // The task added after preparation is found straight away.
    EXPECT_EQ(shownTitles(), QStringList{"added task"});
}

TEST_F(SessionRowsTest, ShellRowStandsInPlaceOfTheMovingTaskAndIsNotSelectable) {
    load({}, {"A", "B"});
    select("A");
    session.toggleCompletionForSelectedItem();
    // Here A's row is a shell marked as completed, with an ID that includes its section and UUID.
    scheduler.runNext(); // the completion preview ends; the list change is still queued
    const RenderedRow row = session.renderedRows().at(2);
    const auto* shell = row.as<RenderedRow::CompletionShell>();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(row.id(), "completion-shell-inbox-" + uuidString(idOf("A")));
    EXPECT_TRUE(shell->isCompleted);
    session.select(SessionSelection::none());
    // Stepping up from no selection lands on B, since the shell cannot be selected.
    session.moveSelectionUp();
    EXPECT_EQ(selected(), "B");
}

TEST_F(SessionRowsTest, SteppingStartsFromFirstRowAndStopsAtTheEnds) {
    load({"A"}, {"B"}, {"C"});
    session.select(SessionSelection::none());
    // From no selection, counting starts at the first row: down gives the second row (B) and up is
    // clamped to the first (A).
    session.moveSelectionDown();
    EXPECT_EQ(selected(), "B");
    session.select(SessionSelection::none());
    session.moveSelectionUp();
    EXPECT_EQ(selected(), "A");

    select("C");
    const int revealsBefore = reveals;
    session.moveSelectionDown();
    // Down from the last row stays on C and reveals nothing; up moves to B and reveals once.
    EXPECT_EQ(selected(), "C");
    EXPECT_EQ(reveals, revealsBefore);
    session.moveSelectionUp();
    EXPECT_EQ(selected(), "B");
    EXPECT_EQ(reveals, revealsBefore + 1);
}

TEST_F(SessionRowsTest, SteppingCrossesTheInputRow) {
    load({"A"}, {"B"});
    select("A");
    session.beginAddingNewItem("");
    session.select(SessionSelection::task(idOf("A")));
    session.moveSelectionDown();
    // Stepping down from A stops on the input row, which lies between A in Next and B in Pending,
    // before reaching B.
    EXPECT_EQ(selected(), "<input>");
    session.moveSelectionDown();
    EXPECT_EQ(selected(), "B");
}

// The selectable rows of the row list in order: its tasks and the input row.
QList<SessionSelection> selectableRows(const RenderedRows& rows) {
    QList<SessionSelection> selectable;
    // Spacers, separators and shells are skipped; a task row and the input row are both
    // selectable.
    for (const RenderedRow& row : rows) {
        if (const auto* task = row.as<RenderedRow::Task>())
            selectable.append(SessionSelection::task(task->id));
        else if (row.as<RenderedRow::Input>())
            selectable.append(SessionSelection::input());
    }
    return selectable;
}

// The step rule read off the full row list: the neighbouring selectable row, clamped at the ends, counted
// from the first row when the selection has none.
std::optional<SessionSelection> stepOverRows(const RenderedRows& rows, const SessionSelection& current,
                                             int offset) {
    const QList<SessionSelection> selectable = selectableRows(rows);
    if (selectable.isEmpty())
        return std::nullopt;
    // indexOf gives -1 for a selection that is not among the rows, such as none, and the max turns
    // it into 0; for example, with none selected an offset of +1 gives row 1.
    const qsizetype from = std::max<qsizetype>(selectable.indexOf(current), 0);
    return selectable.at(std::clamp<qsizetype>(from + offset, 0, selectable.size() - 1));
}

// The hand-on rule read off the full row list: the selectable row after the deleted task's, else the one
// before, else nothing.
SessionSelection handOnOverRows(const RenderedRows& rows, const QUuid& deleted) {
    QList<SessionSelection> selectable = selectableRows(rows);
    // The caller has just selected the deleted task among the shown rows. Removing it puts the
    // following row at k, and min falls back to the row before when k was last. Example: A, B, C
    // with C deleted gives k = 2, leaving A, B, and min(2, 1) selects B.
    const qsizetype k = selectable.indexOf(SessionSelection::task(deleted));
    selectable.removeAt(k);
    return selectable.isEmpty() ? SessionSelection::none()
                                : selectable.at(std::min(k, selectable.size() - 1));
}

// Random short lists under a random search text, the input row open or not and a shell or not; `check` is
// given the tasks and runs once per list.
void SessionRowsTest::forRandomRowLists(unsigned seed, const Check& check) {
    // The seed makes each run's lists repeat.
    std::mt19937 random(seed);
    const std::function<int(int)> pick = [&](int count) { return int(random() % unsigned(count)); };
    const QStringList words = {"apple", "banana", "berry", "cherry", "date"};
    const QStringList filters = {"", "b", "an", "zz", " e "};
    for (int run = 0; run < 600; ++run) {
        Titles lists[3];
        for (Titles& list : lists) {
            // Each section gets 0 to 4 tasks, titled with a word and a number.
            for (int i = pick(5); i > 0; --i)
                list.append(words.at(pick(words.size())) + QString::number(run * 100 + lists[0].size() + i));
        }
        load(lists[0], lists[1], lists[2]);
        session.setFilterQuery(filters.at(pick(filters.size())));
        if (pick(2))
            session.beginAddingNewItem("");
        QList<QUuid> all;
        for (TaskSection section : allTaskSections)
            all.append(session.itemIDs(section).toList());
        // Half the time a shown task is completed and one turn is run, so its preview ends and a
        // shell stands in its row.
        if (!all.isEmpty() && pick(2)) {
            session.select(SessionSelection::task(all.at(pick(all.size()))));
            session.toggleCompletionForSelectedItem();
            scheduler.runNext();
        }
        check(all, run, pick);
        // One second lets any move settle before the next load.
        scheduler.advanceBy(1s);
    }
}

TEST_F(SessionRowsTest, SteppingFollowsTheRowListUnderFiltersInputRowAndShells) {
    forRandomRowLists(7, [this](const QList<QUuid>& all, int run, const auto& pick) {
        // Choice 0 is no selection, 1 is the input row whether it is open or not, and anything
        // higher is a task, shown or hidden.
        const int choice = pick(all.size() + 2);
        session.select(choice == 0   ? SessionSelection::none()
                       : choice == 1 ? SessionSelection::input()
                                     : SessionSelection::task(all.at(choice - 2)));
        const int offset = pick(2) ? 1 : -1;
        const SessionSelection before = session.selection();
        const auto expected = stepOverRows(session.renderedRows(), before, offset);
        offset > 0 ? session.moveSelectionDown() : session.moveSelectionUp();
        // When the rows hold nothing selectable, nothing is asserted.
        if (expected) {
            EXPECT_EQ(session.selection(), *expected) << "run " << run;
        }
    });
}

TEST_F(SessionRowsTest, DeletionHandsTheSelectionOnAlongTheRowListUnderFiltersInputRowAndShells) {
    forRandomRowLists(5, [this](const QList<QUuid>&, int run, const auto& pick) {
        // Only shown tasks are candidates, so the model can find the deleted row.
        const QList<SessionSelection> selectable = selectableRows(session.renderedRows());
        QList<QUuid> tasks;
        for (const SessionSelection& selection : selectable) {
            if (selection.isTask())
                tasks.append(*selection.taskID());
        }
        if (tasks.isEmpty())
            return;
        const QUuid deleted = tasks.at(pick(tasks.size()));
        session.select(SessionSelection::task(deleted));
        const SessionSelection expected = handOnOverRows(session.renderedRows(), deleted);
        session.deleteSelectedItem();
        EXPECT_EQ(session.selection(), expected) << "run " << run;
    });
}

TEST_F(SessionRowsTest, DeletionHandsTheSelectionOn) {
    struct Case {
        const char* name;
        SessionFixture::Titles next, pending;
        bool inputOpen;
        QString deleted;
        QString expected;
    };
    // A deleted task hands the selection to the next row, or to the one before when it was last;
    // the input row counts as a row, and the only task leaves nothing selected.
    const QList<Case> cases = {
        {"first of three Pending", {"N"}, {"P1", "P2", "P3"}, false, "P1", "P2"},
        {"last of the whole list", {"N"}, {"P1", "P2"}, false, "P2", "P1"},
        {"last Next task with the input row open", {"N"}, {"P1"}, true, "N", "<input>"},
        {"only task with the input row open", {"N"}, {}, true, "N", "<input>"},
        {"only task", {"N"}, {}, false, "N", "<none>"},
    };
    for (const Case& c : cases) {
        load(c.next, c.pending);
        if (c.inputOpen)
            session.beginAddingNewItem("");
        select(c.deleted);
        session.deleteSelectedItem();
        EXPECT_EQ(selected(), c.expected) << c.name;
    }
}

TEST_F(SessionRowsTest, MovingATaskOutOfItsSectionHandsTheSelectionOn) {
    struct Case {
        const char* name;
        SessionFixture::Titles next, pending, done;
        QString filter;
        bool inputOpen;
        QString moved;
        QString expected;
    };
    // Moving a task with Today hands the selection on like a deletion: to the next shown row,
    // which may be the input row or, with Pending hidden by "x", the Done task.
    const QList<Case> cases = {
        {"last of its section", {"N1", "N2"}, {"P"}, {}, "", false, "N2", "N1"},
        {"middle of its section", {"N1", "N2", "N3"}, {}, {}, "", false, "N2", "N3"},
        {"only Next task, input open", {"N"}, {"P"}, {}, "", true, "N", "<input>"},
        {"only Next task", {"N"}, {"P"}, {"D"}, "", false, "N", "P"},
        {"only Next task, Pending hidden", {"N x"}, {"P"}, {"D x"}, "x", false, "N x", "D x"},
        {"only task", {"N"}, {}, {}, "", false, "N", "<none>"},
    };
    for (const Case& c : cases) {
        // The filter is set before load, so it already applies when the selection is made.
        session.setFilterQuery(c.filter);
        load(c.next, c.pending, c.done);
        if (c.inputOpen)
            session.beginAddingNewItem("");
        select(c.moved);
        session.toggleTodayForSelectedItem();
        EXPECT_EQ(selected(), c.expected) << c.name;
        // One second lets the move finish before the next case loads.
        scheduler.advanceBy(1s);
    }
}

TEST_F(SessionRowsTest, FilterChangeHandsOnAHiddenSelectionAndClearingKeepsIt) {
    load({"apple"}, {"banana", "berry"});
    select("apple");
    // "b" hides apple, so the selection passes to banana; clearing the filter keeps banana rather
    // than going back to apple.
    session.setFilterQuery("b");
    EXPECT_EQ(selected(), "banana");
    session.setFilterQuery("");
    EXPECT_EQ(selected(), "banana");
}

TEST_F(SessionRowsTest, ActingOnAnotherTaskKeepsTheSelection) {
    load({"A", "B", "C"});
    select("A");
    // Deleting another task leaves A selected; deleting A itself hands the selection to C, now the
    // row after it.
    session.deleteItem(idOf("B"));
    EXPECT_EQ(selected(), "A");
    session.deleteItem(idOf("A"));
    EXPECT_EQ(selected(), "C"); // the deletion's own hand-on
}

} // namespace
