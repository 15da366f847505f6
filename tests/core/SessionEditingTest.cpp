/*
 * Drives SessionController through the fixture's fake services to check editing: adding inbox
 * items directly or from the input row, inline edits, deletion, clipboard copy, cut and paste, and
 * opening links. Each test loads titles per section and acts through session calls. It then reads
 * the result back through titles, selected, the commit counter, canUndo and the fakes' recorded
 * state. Each test gets a fresh fixture, so commits counts only that test's changes; the loop test
 * resets it per case.
 */
#include "SessionFixture.h"

namespace {

class SessionEditingTest : public SessionFixture {};

TEST_F(SessionEditingTest, AddInboxItemRefusesABlankTitleWithoutTouchingTheFilter) {
    load({"N"});
    session.setFilterQuery("N");
    // A title of only whitespace is refused before anything else happens, so the filter set above
    // survives and neither a commit nor an undo step is made.
    EXPECT_FALSE(session.addInboxItem(" \n\t ", QString("note")));
    EXPECT_EQ(session.filterQuery(), "N");
    EXPECT_EQ(commits, 0);
    EXPECT_FALSE(session.canUndo());
}

TEST_F(SessionEditingTest, AddInboxItemTrimsAndCommitsOnce) {
    load({"N"}, {"P"});
    session.setFilterQuery("zzz");
    const auto id = session.addInboxItem(" Title ", QString("\n\n  note  \n"));
    ASSERT_TRUE(id);
    const SessionItem* item = session.itemsByID().find(*id);
    EXPECT_EQ(item->title, "Title");
    // The title loses all surrounding whitespace, but the note loses only its leading and trailing
    // line breaks: "\n\n  note  \n" becomes "  note  ".
    EXPECT_EQ(item->note, QString("  note  "));
    // The new task goes to the front of the inbox.
    EXPECT_EQ(session.inboxItemIDs().first(), *id);
    EXPECT_EQ(session.filterQuery(), "");
    EXPECT_EQ(session.selection(), SessionSelection::task(*id));
    EXPECT_EQ(commits, 1);
    // A single undo removes the whole add, leaving nothing more to undo.
    session.undo();
    EXPECT_FALSE(session.canUndo());
}

TEST_F(SessionEditingTest, AddInboxItemClosesTheInputRowAndUndoBringsItBack) {
    load({"N"});
    session.beginAddingNewItem("");
    session.setInputDraft("typed");
    session.addInboxItem("Captured", std::nullopt);
    EXPECT_FALSE(session.isCreatingNewItem());
    // Undo restores the input row as it was, including its draft and the <input> selection.
    session.undo();
    EXPECT_EQ(titles(TaskSection::inbox), QStringList());
    EXPECT_TRUE(session.isCreatingNewItem());
    EXPECT_EQ(session.inputDraft(), "typed");
    EXPECT_EQ(selected(), "<input>");
    session.cancelAddingNewItem(); // the remembered selection went with the undo
    EXPECT_EQ(selected(), "N");
}

TEST_F(SessionEditingTest, InputRowSubmitsParsedTextOrStaysOpen) {
    load({}, {"P"});
    select("P");
    session.beginAddingNewItem("");
    // A draft whose first line is blank has no title, so nothing is added and the row stays open.
    session.setInputDraft("\nbody");
    session.addItemFromInput();
    EXPECT_TRUE(session.isCreatingNewItem());
    EXPECT_EQ(commits, 0);

    // The first line becomes the title and the rest becomes the note; CRLF counts as one break, so
    // no CR is left in the note.
    session.setInputDraft("First\r\nSecond");
    session.addItemFromInput();
    EXPECT_FALSE(session.isCreatingNewItem());
    const SessionItem* item = session.itemsByID().find(session.inboxItemIDs().first());
    EXPECT_EQ(item->title, "First");
    EXPECT_EQ(item->note, QString("Second"));
    EXPECT_EQ(commits, 1);
}

TEST_F(SessionEditingTest, ReopeningTheInputRowReplacesItsTextAndKeepsTheFirstRememberedSelection) {
    load({"A", "B"});
    select("A");
    session.startEditingSelectedItem();
    // Opening the input row closes the inline editor, and remembers A as the selection held before
    // the row opened.
    session.beginAddingNewItem("one");
    EXPECT_FALSE(session.inlineEditState());
    session.select(SessionSelection::task(idOf("B")));
    // Reopening replaces the draft but keeps A as the remembered selection, not B, which was
    // chosen in between.
    session.beginAddingNewItem("two");
    EXPECT_EQ(session.inputDraft(), "two");
    session.cancelAddingNewItem();
    EXPECT_EQ(selected(), "A");
}

TEST_F(SessionEditingTest, CancellingTheInputRowAfterItsTaskWentSelectsTheDefault) {
    load({"A"}, {"B"});
    select("B");
    session.beginAddingNewItem("");
    // The remembered task B is deleted while the row is open, so cancelling falls back to the
    // default selection, here A.
    session.deleteItem(idOf("B"));
    session.cancelAddingNewItem();
    EXPECT_EQ(selected(), "A");
}

TEST_F(SessionEditingTest, CommittingAnEditOnlyCountsRealChanges) {
    struct Case {
        QString draft;
        QString title;
        std::optional<QString> note;
        bool committed;
    };
    // Each case gives a draft and the expected title, note and commit. A draft that differs only
    // by trimmed whitespace, or that has no title, closes the editor without changing the task.
    const QList<Case> cases = {
        {"  Task  \nold note", "Task", QString("old note"), false}, // only spaces around the title
        {"Task\n\nold note\n", "Task", QString("old note"), false}, // only line breaks around the note
        {"", "Task", QString("old note"), false},                   // emptied: closes, the task stays
        {"\nlater", "Task", QString("old note"), false},            // blank first line
        {"Task\nnew note", "Task", QString("new note"), true},
    };
    for (const Case& c : cases) {
        session.load({{{"Task", QString("old note")}}, {}, {}});
        // The counter is reset because every case runs in the same fixture.
        commits = 0;
        select("Task");
        session.startEditingSelectedItem();
        session.updateInlineEditDraft(c.draft);
        const int revealsBefore = reveals;
        session.commitInlineEdit();
        const SessionItem* item = session.itemsByID().find(session.workingItemIDs().first());
        EXPECT_FALSE(session.inlineEditState());
        EXPECT_EQ(item->title, c.title);
        EXPECT_EQ(item->note, c.note);
        EXPECT_EQ(commits, c.committed ? 1 : 0) << c.draft.toStdString();
        EXPECT_EQ(session.canUndo(), c.committed);
        // Committing an edit must not request a reveal, whatever the outcome.
        EXPECT_EQ(reveals, revealsBefore);
    }
}

TEST_F(SessionEditingTest, BlockedEditingKeepsOpenEditorsOpen) {
    load({"A"});
    select("A");
    session.beginAddingNewItem("typed");
    session.startEditingItem(idOf("A"));
    // While editing is blocked, cancelling, committing and adding all leave the open editors and
    // the list as they were.
    session.setEditingBlocked(true);
    session.cancelAddingNewItem();
    session.cancelInlineEdit();
    session.commitInlineEdit();
    EXPECT_TRUE(session.isCreatingNewItem());
    EXPECT_TRUE(session.inlineEditState());
    EXPECT_FALSE(session.addInboxItem("X", std::nullopt));
    EXPECT_EQ(commits, 0);
}

TEST_F(SessionEditingTest, DeletingTheOnlyTaskLeavesNothingSelected) {
    load({"A"});
    select("A");
    session.deleteSelectedItem();
    EXPECT_TRUE(session.itemsByID().isEmpty());
    // With no task left, the selection becomes none rather than pointing at a removed task.
    EXPECT_EQ(selected(), "<none>");
    EXPECT_EQ(commits, 1);
}

TEST_F(SessionEditingTest, DeletingTheEditedTaskClosesItsEditor) {
    load({"A", "B"});
    select("A");
    session.startEditingSelectedItem();
    session.deleteSelectedItem();
    EXPECT_FALSE(session.inlineEditState());
    EXPECT_EQ(titles(TaskSection::working), QStringList({"B"}));
}

TEST_F(SessionEditingTest, CopyCutAndPasteUseTheTaskText) {
    session.load({{{"Title", QString("note line")}, {"Bare", QString("")}}, {}, {{"Done", std::nullopt}}});
    select("Title");
    session.copySelectedItemToPasteboard();
    // Copied text is the title, a line break and the note; an empty note adds no line, as "Bare"
    // shows.
    EXPECT_EQ(pasteboard.text, QString("Title\nnote line"));
    select("Bare");
    session.copySelectedItemToPasteboard();
    EXPECT_EQ(pasteboard.text, QString("Bare"));

    select("Title");
    session.cutSelectedItemToPasteboard();
    EXPECT_EQ(titles(TaskSection::working), QStringList({"Bare"}));
    select("Done");
    // Pasting with a task selected puts the new task in that task's section after it, keeps the
    // note and selects the task; the cut and the paste are the two commits.
    session.pasteItemFromPasteboard();
    EXPECT_EQ(titles(TaskSection::completed), QStringList({"Done", "Title"}));
    EXPECT_EQ(selected(), "Title");
    EXPECT_EQ(session.itemsByID().find(idOf("Title"))->note, QString("note line"));
    EXPECT_EQ(commits, 2);

    session.select(SessionSelection::none());
    // With nothing selected, the pasted task goes to the inbox.
    session.pasteItemFromPasteboard();
    EXPECT_EQ(titles(TaskSection::inbox), QStringList({"Title"}));
}

TEST_F(SessionEditingTest, PasteRefusesBlankTextAndKeepsAFilterThatHidesTheNewTask) {
    load({"A"});
    pasteboard.text = "\nbody";
    // Offered from the clipboard's formats, without reading the text; the paste itself finds no title.
    EXPECT_TRUE(session.canPasteItemFromClipboard());
    EXPECT_EQ(pasteboard.textReads, 0);
    session.pasteItemFromPasteboard();
    EXPECT_EQ(commits, 0);
    EXPECT_FALSE(session.canPasteItemFromClipboard()) << "the paste found no task: Paste is greyed";
    pasteboard.text = "\nbody again";
    EXPECT_TRUE(session.canPasteItemFromClipboard()) << "until the clipboard changes";
    pasteboard.text.reset();
    EXPECT_FALSE(session.canPasteItemFromClipboard());

    pasteboard.text = "Hidden";
    session.setFilterQuery("A");
    session.pasteItemFromPasteboard();
    // The pasted task is selected even though the kept filter "A" does not match its title.
    EXPECT_EQ(selected(), "Hidden");
    EXPECT_EQ(session.filterQuery(), "A");
    EXPECT_EQ(session.renderedRows().size(), 5);
}

TEST_F(SessionEditingTest, OpeningTheFirstLinkWorksWhileBlockedButNotDuringACompletion) {
    load({"Read https://example.com/a and https://example.com/b"});
    select("Read https://example.com/a and https://example.com/b");
    session.setEditingBlocked(true);
    // Opening a link is not an edit, so it works while editing is blocked, and only the first
    // address in the title is opened.
    session.openFirstLinkForSelectedItem();
    EXPECT_EQ(linkOpener.opened, QList<QUrl>({QUrl("https://example.com/a")}));
    session.setEditingBlocked(false);
    session.toggleCompletionForSelectedItem();
    // The only working task is selected again while its completion is under way; the link can't be
    // offered or opened, so the count stays 1.
    session.select(SessionSelection::task(session.workingItemIDs().first()));
    EXPECT_FALSE(session.canOpenFirstLinkForSelectedItem());
    session.openFirstLinkForSelectedItem();
    EXPECT_EQ(linkOpener.opened.size(), 1);
}

TEST_F(SessionEditingTest, OnlyWebAddressesAreOpenedWhenClicked) {
    // Only http and https addresses reach the link opener; the file, javascript and mailto
    // addresses are ignored.
    for (const QString address : {"https://example.com/a", "http://example.com/b", "file:///etc/passwd",
                                  "javascript:alert(1)", "mailto:someone@example.com"})
        session.openLink(address);
    EXPECT_EQ(linkOpener.opened, QList<QUrl>({QUrl("https://example.com/a"), QUrl("http://example.com/b")}));
}

} // namespace
