/*
 * Undo and redo are checked on the fixture's stepped scheduler: what they give back, when they are
 * refused, and what filter, selection and inline edit they leave.
 */
#include "SessionFixture.h"

using namespace std::chrono_literals;

namespace {

class SessionHistoryTest : public SessionFixture {};

TEST_F(SessionHistoryTest, UndoingEveryAdditionRestoresTheLoadedDocumentAndWritesEachTime) {
    load({"N"});
    // Taken before any change, so that three undos can be compared with the document as it was
    // loaded.
    const auto loaded = session.currentDocument();
    for (const char* title : {"one", "two", "three"})
        session.addInboxItem(title, std::nullopt);
    // Reset here so that only the undos are counted: each undo writes once, and a fourth undo with
    // nothing left writes nothing.
    commits = 0;
    for (int i = 0; i < 3; ++i)
        session.undo();
    EXPECT_EQ(session.currentDocument(), loaded);
    EXPECT_EQ(commits, 3);
    session.undo();
    EXPECT_EQ(commits, 3);
}

TEST_F(SessionHistoryTest, RedoReturnsAndANewChangeClearsIt) {
    load({});
    session.addInboxItem("one", std::nullopt);
    session.addInboxItem("two", std::nullopt);
    session.undo();
    session.undo();
    // Only the later undo is redone, so "one" comes back; adding "three" then empties the redo
    // history and the second redo changes nothing.
    session.redo();
    EXPECT_EQ(titles(TaskSection::inbox), QStringList({"one"}));
    session.addInboxItem("three", std::nullopt);
    EXPECT_FALSE(session.canRedo());
    session.redo();
    EXPECT_EQ(titles(TaskSection::inbox), QStringList({"three", "one"}));
}

TEST_F(SessionHistoryTest, UndoIsRefusedUntilACompletionHasSettled) {
    load({"A", "B"});
    select("B");
    session.toggleCompletionForSelectedItem();
    // Refused at once and again at 400 ms; only after the 320 ms that follow (720 ms in all) does
    // undo put B back after A and select it.
    session.undo();
    scheduler.advanceBy(400ms);
    session.undo();
    EXPECT_EQ(titles(TaskSection::completed), QStringList({"B"}));
    scheduler.advanceBy(320ms);
    session.undo();
    EXPECT_EQ(titles(TaskSection::working), QStringList({"A", "B"}));
    EXPECT_EQ(selected(), "B");
}

TEST_F(SessionHistoryTest, UndoDuringTheTodayWaitCancelsTheMoveAndUndoesTheChangeBefore) {
    load({}, {"P"});
    session.addInboxItem("new", std::nullopt);
    select("P");
    session.toggleTodayForSelectedItem();
    // Undo inside the 280 ms wait drops the waiting move and also takes back the addition of
    // "new", so P never reaches Next.
    session.undo();
    scheduler.advanceBy(1s);
    EXPECT_EQ(titles(TaskSection::inbox), QStringList({"P"}));
    EXPECT_EQ(titles(TaskSection::working), QStringList());
}

TEST_F(SessionHistoryTest, BlockedUndoNeitherCancelsTheWaitNorChangesAnything) {
    load({}, {"P"});
    session.addInboxItem("new", std::nullopt);
    select("P");
    session.toggleTodayForSelectedItem();
    session.setEditingBlocked(true);
    // While editing is blocked, undo neither drops the wait nor takes anything back, so P still
    // moves at 280 ms and "new" stays.
    session.undo();
    session.setEditingBlocked(false);
    scheduler.advanceBy(280ms);
    scheduler.runPending();
    EXPECT_EQ(titles(TaskSection::working), QStringList({"P"}));
    EXPECT_EQ(titles(TaskSection::inbox), QStringList({"new"}));
}

TEST_F(SessionHistoryTest, UndoKeepsTheFilterAndAHiddenSelection) {
    load({"apple", "banana"});
    select("banana");
    session.deleteSelectedItem();
    session.setFilterQuery("apple");
    // Undoing the deletion keeps the query and selects banana again, even though "apple" hides it.
    session.undo();
    EXPECT_EQ(session.filterQuery(), "apple");
    EXPECT_EQ(selected(), "banana");
}

TEST_F(SessionHistoryTest, UndoReopensTheCommittedEditAndRedoClosesIt) {
    load({"old"});
    select("old");
    session.startEditingSelectedItem();
    session.updateInlineEditDraft("new");
    session.commitInlineEdit();
    // Undo restores the old title and reopens the edit with its draft; redo applies the draft
    // again and closes the edit.
    session.undo();
    EXPECT_EQ(titles(TaskSection::working), QStringList({"old"}));
    ASSERT_TRUE(session.inlineEditState());
    EXPECT_EQ(session.inlineEditState()->draftText, "new");
    session.redo();
    EXPECT_EQ(titles(TaskSection::working), QStringList({"new"}));
    EXPECT_FALSE(session.inlineEditState());
}

} // namespace
