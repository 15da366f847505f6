/*
 * Drives a shown panel through single keys, mouse clicks and drags, context menus and scrolling,
 * then reads the outcome from the session's sections and selection, the file on disk, the
 * recording shell, the link opener and the pasteboard. The case-table tests reopen a document for
 * each case and call TearDown, and SetUp where the shell must be handed over again, so each case
 * starts from the same contents. Time advances only by hand, through the manual scheduler and,
 * where rows move, a ManualAnimationDriver, so delays such as the end of a navigation burst or the
 * link hit-test wait are checked to the millisecond. DragAutoScroll is tested on its own, against
 * a bare scroll bar.
 */
#include "PanelFixture.h"
#include "panel/DragAutoScroll.h"
#include "panel/GrowingTextView.h"
#include "panel/PanelGeometry.h"
#include "panel/PanelStyle.h"
#include "panel/ShellCommands.h"
#include "support/ManualAnimationDriver.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

namespace {

using namespace std::chrono_literals;

// Each override only appends a label to `calls`, so a test checks which application commands a key
// asked for, and in what order, by comparing the list.
class RecordingShell final : public ShellCommands {
public:
    void createTaskFromClipboard() override { calls.append("clipboard"); }
    void toggleKeyboardControls() override { calls.append("keyboard controls"); }
    QStringList calls;
};

class PanelInteractionTest : public PanelFixture {
protected:
    // Runs before the test body and before any open, so every panel built afterwards gets this
    // shell. Loops call it again after TearDown.
    void SetUp() override { shellCommands = &shell; }

    // N1 carries a URL so that Shift+L and the Open Link item have a target. Focusing the root
    // view lets later key events sent to it be handled as list keys.
    OpenDocument& showWork() {
        OpenDocument& doc = open("Work.vesk", "N1 https://example.com/n\nN2\n---\nP1\nP2\n---\nD1\n");
        doc.panel->showPanel();
        settle();
        doc.panel->rootView()->setFocus();
        return doc;
    }

    // Selects through the session directly, with no key or click involved.
    void select(OpenDocument& doc, const QString& title) {
        doc.session().select(SessionSelection::task(idOf(doc, title)));
    }

    QString selectedTitle(OpenDocument& doc) {
        const auto id = doc.session().selection().taskID();
        return id ? doc.session().itemsByID().find(*id)->title : QString("<not a task>");
    }

    // Titles come back in the section's order, which is what the reorder and move checks compare
    // against.
    QStringList titles(OpenDocument& doc, TaskSection section) {
        QStringList result;
        for (const QUuid& id : doc.session().itemIDs(section))
            result.append(doc.session().itemsByID().find(id)->title);
        return result;
    }

    // The title keeps its link markup. Lookups by title therefore use this raw string, not the
    // text drawn on screen.
    static constexpr const char* linkedTitle = "Read [the docs](https://example.com/docs) now";

    OpenDocument& showLinks() {
        OpenDocument& doc = open("Links.vesk", QByteArray(linkedTitle) + "\n---\nOther\n---\n");
        doc.panel->showPanel();
        settle();
        return doc;
    }

    // On "the docs", the label of the link in `linkedTitle`.
    QPoint overLinkLabel(OpenDocument& doc) {
        // Moves right from pointOnRow by the width of "Read the" in the working section's font.
        // That lands just past "the", which begins the label "the docs", so the point is over the
        // label rather than the plain "Read ".
        const QFont font = PanelStyle::taskFont(TaskSection::working);
        return pointOnRow(doc, linkedTitle) +
               QPoint(int(QFontMetricsF(font).horizontalAdvance("Read the")), 0);
    }

    // Sixty tasks in Done, far more than the window shows, each with a note of `noteLines` lines.
    OpenDocument& showLongList(int noteLines = 0) {
        // The two leading separators leave the first two sections with blank content, so the sixty
        // tasks, and any "> " note lines under each, all go into the third section.
        QByteArray contents = "\n---\n\n---\n";
        for (int i = 0; i < 60; ++i) {
            contents += "Task " + QByteArray::number(i) + "\n";
            for (int line = 0; line < noteLines; ++line)
                contents += "> note line " + QByteArray::number(line) + "\n";
        }
        OpenDocument& doc = open("Long.vesk", contents);
        doc.panel->showPanel();
        settle();
        doc.panel->rootView()->setFocus();
        return doc;
    }

    // The title of the task whose row is at a height of the viewport.
    QString titleAt(OpenDocument& doc, int viewportY) {
        VeskPanelRootView* view = doc.panel->rootView();
        // Adds the scroll value to turn a viewport y into a content y. A row covers [top, top +
        // height), so a y exactly on a boundary belongs to the lower row.
        const double y = viewportY + view->verticalScrollBar()->value();
        for (const auto& row : layoutRows(view)) {
            if (row.kind == VeskPanelRootView::LayoutRow::Kind::task && row.top <= y &&
                y < row.top + row.height)
                return doc.session().itemsByID().find(row.row->as<RenderedRow::Task>()->id)->title;
        }
        return {};
    }

    // A double click as the window system delivers it: a click, then a second press, the double click and
    // the release.
    static void doubleClick(QWidget* widget, const QPoint& at) {
        // The events are sent in the same order a real double click produces them, so handlers
        // that act on the first click and then on the double-click event both run.
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        QTest::mousePress(widget, Qt::LeftButton, {}, at);
        QMouseEvent pair(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(widget, &pair);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    }

    RecordingShell shell;
};

// Each case opens a fresh Work.vesk, selects N1, sends one key straight to the root view and
// checks a single effect. The modifiers show which keys ignore Shift or Alt and where Ctrl changes
// the meaning, as with J and Down moving the task instead of the selection.
TEST_F(PanelInteractionTest, SingleKeysDriveTheSession) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<void(OpenDocument&)> check;
    };
    const QList<Case> cases = {
        {"Down moves the selection", Qt::Key_Down, Qt::NoModifier,
         [&](OpenDocument& d) { EXPECT_EQ(selectedTitle(d), "N2"); }},
        {"J moves it too, with any modifier but Ctrl", Qt::Key_J, Qt::AltModifier,
         [&](OpenDocument& d) { EXPECT_EQ(selectedTitle(d), "N2"); }},
        {"Ctrl+J moves the task", Qt::Key_J, Qt::ControlModifier,
         [&](OpenDocument& d) { EXPECT_EQ(titles(d, TaskSection::working).first(), "N2"); }},
        {"Ctrl+Down moves the task", Qt::Key_Down, Qt::ControlModifier,
         [&](OpenDocument& d) { EXPECT_EQ(titles(d, TaskSection::working).first(), "N2"); }},
        {"Return edits", Qt::Key_Return, Qt::ShiftModifier,
         [&](OpenDocument& d) { EXPECT_TRUE(d.session().inlineEditState()); }},
        {"Space completes", Qt::Key_Space, Qt::ShiftModifier,
         [&](OpenDocument& d) { EXPECT_FALSE(d.session().taskAnimations().isEmpty()); }},
        {"Backspace deletes", Qt::Key_Backspace, Qt::NoModifier,
         [&](OpenDocument& d) { EXPECT_EQ(titles(d, TaskSection::working), QStringList({"N2"})); }},
        {"T moves to Pending", Qt::Key_T, Qt::NoModifier,
         [&](OpenDocument& d) {
             // Runs pending scheduled work before the Pending section is read, so that a move
             // handed to the scheduler shows up in the check.
             scheduler.runPending();
             // The raw title still contains its URL, because titles are compared as stored.
             EXPECT_EQ(titles(d, TaskSection::inbox).first(), "N1 https://example.com/n");
         }},
        {"N opens the input row", Qt::Key_N, Qt::NoModifier,
         [&](OpenDocument& d) { EXPECT_TRUE(d.session().isCreatingNewItem()); }},
        {"Shift+L opens the first link", Qt::Key_L, Qt::ShiftModifier,
         [&](OpenDocument&) { EXPECT_EQ(linkOpener.opened, QList<QUrl>({QUrl("https://example.com/n")})); }},
        {"Shift+N asks the application for a clipboard task", Qt::Key_N, Qt::ShiftModifier,
         [&](OpenDocument&) { EXPECT_EQ(shell.calls, QStringList({"clipboard"})); }},
        {"/ focuses the search field", Qt::Key_Slash, Qt::NoModifier,
         [&](OpenDocument& d) { EXPECT_TRUE(d.panel->isSearchFieldFocused()); }},
        {"Ctrl+F focuses the search field", Qt::Key_F, Qt::ControlModifier,
         [&](OpenDocument& d) { EXPECT_TRUE(d.panel->isSearchFieldFocused()); }},
    };
    // A new document per case, so one case's move or delete never changes the starting list of the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDocument& doc = showWork();
        select(doc, "N1 https://example.com/n");
        // Sent to the root view itself, not through the window, so only the list's own key
        // handling is tested.
        QTest::keyClick(doc.panel->rootView(), c.key, c.modifiers);
        c.check(doc);
        // TearDown empties `documents`, so showWork can write Work.vesk afresh. SetUp hands the
        // recording shell over again.
        TearDown();
        SetUp();
    }
}

// Delete removes P1, Ctrl+Z restores [P1, P2] and Ctrl+Shift+Z removes P1 again. The handler
// reports "?" with Shift as handled and calls toggleKeyboardControls. With Alt also held it
// returns false, as it does for Escape when nothing is open, which leaves those keys to other
// handlers.
TEST_F(PanelInteractionTest, UndoRedoAndTheQuestionMarkAreAlwaysConsumed) {
    OpenDocument& doc = showWork();
    select(doc, "P1");
    QTest::keyClick(doc.panel->rootView(), Qt::Key_Delete);
    QTest::keyClick(doc.panel->rootView(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(titles(doc, TaskSection::inbox), QStringList({"P1", "P2"}));
    QTest::keyClick(doc.panel->rootView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(titles(doc, TaskSection::inbox), QStringList({"P2"}));
    // The event is built by hand so handleKeyDown's return value can be read, which
    // QTest::keyClick does not expose.
    QKeyEvent question(QEvent::KeyPress, Qt::Key_Question, Qt::ShiftModifier, "?");
    EXPECT_TRUE(doc.panel->rootView()->handleKeyDown(&question));
    EXPECT_EQ(shell.calls, QStringList({"keyboard controls"}));
    QKeyEvent questionWithControl(QEvent::KeyPress, Qt::Key_Question, Qt::ShiftModifier | Qt::AltModifier,
                                  "?");
    EXPECT_FALSE(doc.panel->rootView()->handleKeyDown(&questionWithControl));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(doc.panel->rootView()->handleKeyDown(&escape));
}

// N, T and J are list commands, but once the input editor has focus they end up as draft text.
// Ctrl+K there moves no task, and Return adds the draft at the top of Pending.
TEST_F(PanelInteractionTest, TextEntryKeepsLettersForTheEditor) {
    OpenDocument& doc = showWork();
    select(doc, "P1");
    QTest::keyClick(doc.panel->rootView(), Qt::Key_N);
    settle();
    GrowingTextView* editor = doc.panel->rootView()->inputEditor();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    // Typed into the editor widget itself, not the root view.
    QTest::keyClicks(editor, "tn j");
    EXPECT_EQ(doc.session().inputDraft(), "tn j");
    QTest::keyClick(editor, Qt::Key_K, Qt::ControlModifier); // consumed, moves nothing
    EXPECT_EQ(titles(doc, TaskSection::inbox), QStringList({"P1", "P2"}));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(titles(doc, TaskSection::inbox).first(), "tn j");
    // A count of 1 shows the new task was written to the file a single time.
    EXPECT_EQ(read(folder.filePath("Work.vesk")).count("tn j"), 1);
}

// With the search field focused, "n" and Space stay in the field: no input row opens and no
// completion animation starts.
TEST_F(PanelInteractionTest, TheSearchFieldKeepsItsKeys) {
    OpenDocument& doc = showWork();
    select(doc, "P1");
    QLineEdit* field = doc.panel->panel()->searchField();
    doc.panel->focusSearchField();
    QTest::keyClicks(field, "n");
    QTest::keyClick(field, Qt::Key_Space);
    EXPECT_EQ(field->text(), "n ");
    EXPECT_FALSE(doc.session().isCreatingNewItem());
    EXPECT_TRUE(doc.session().taskAnimations().isEmpty());
}

// Timeline: after a 1s pause the first Down is not a burst. A second Down 100ms later starts one,
// moving the selection from N2 to P1. P1 expands 280ms after that press, not at 279ms, and the
// burst is over 1ms later. After another 1s pause, Up counts as a first press again.
TEST_F(PanelInteractionTest, NavigationBurstsDelayExpansionAndEndAfterAPause) {
    OpenDocument& doc = showWork();
    VeskPanelRootView* view = doc.panel->rootView();
    select(doc, "N1 https://example.com/n");
    scheduler.advanceBy(1s);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_FALSE(view->isKeyboardNavigationBurstActive()); // the first press is no burst
    scheduler.advanceBy(100ms);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_TRUE(view->isKeyboardNavigationBurstActive());
    // 279ms after the second press: just short of the expansion delay.
    scheduler.advanceBy(279ms);
    EXPECT_EQ(view->expandedSelectionTaskID(), std::nullopt);
    scheduler.advanceBy(1ms);
    EXPECT_EQ(view->expandedSelectionTaskID(), idOf(doc, "P1"));
    scheduler.advanceBy(1ms);
    EXPECT_FALSE(view->isKeyboardNavigationBurstActive());
    scheduler.advanceBy(1s);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_FALSE(view->isKeyboardNavigationBurstActive());
}

// The document shown last is in front. H on its page switches to the previous tab and L on the
// first page switches to the next, and each key is sent to the page that is current at that
// moment.
TEST_F(PanelInteractionTest, TabKeysSwitchBetweenTheWindowsOfAGroup) {
    OpenDocument& first = open("First.vesk", "A\n---\n---\n");
    OpenDocument& second = open("Second.vesk", "B\n---\n---\n");
    first.panel->showPanel();
    second.panel->showPanel();
    settle();
    TabGroupWindow* group = first.panel->panel()->tabGroup();
    EXPECT_EQ(group->currentPage(), second.panel->panel());
    QTest::keyClick(second.panel->rootView(), Qt::Key_H);
    EXPECT_EQ(group->currentPage(), first.panel->panel());
    QTest::keyClick(first.panel->rootView(), Qt::Key_L);
    EXPECT_EQ(group->currentPage(), second.panel->panel());
}

// N1 lives in the working section, so its menu offers only Pending and Done as moves, and Paste is
// off here. With editing blocked, D1's menu keeps only Copy enabled and leaves out Move to Done,
// its own section. A right-press outlines a row that is not selected, and the outline is cleared
// when a menu item runs.
TEST_F(PanelInteractionTest, ContextMenuOffersTheSectionMovesAndFollowsThePredicates) {
    OpenDocument& doc = showWork();
    VeskPanelRootView* view = doc.panel->rootView();
    const auto itemTitles = [](QMenu& menu) {
        QStringList titles;
        for (QAction* action : menu.actions())
            titles.append(action->isSeparator() ? "-"
                                                : action->text() + (action->isEnabled() ? "" : " (off)"));
        return titles;
    };
    select(doc, "P2");
    auto menu = view->taskContextMenu(idOf(doc, "N1 https://example.com/n"));
    EXPECT_EQ(itemTitles(*menu), QStringList({"Move to Pending", "Move to Done", "-", "Open Link", "-", "Cut",
                                              "Copy", "Paste (off)", "-", "Edit", "Delete"}));
    doc.session().setEditingBlocked(true);
    menu = view->taskContextMenu(idOf(doc, "D1"));
    EXPECT_EQ(itemTitles(*menu),
              QStringList({"Move to Next (off)", "Move to Pending (off)", "-", "Open Link (off)", "-",
                           "Cut (off)", "Copy", "Paste (off)", "-", "Edit (off)", "Delete (off)"}));
    doc.session().setEditingBlocked(false);

    view->handleContextMenuPress(idOf(doc, "P1"));
    EXPECT_EQ(view->contextMenuTargetItemID(), idOf(doc, "P1"));
    menu = view->taskContextMenu(idOf(doc, "P1"));
    // Delete is the menu's last action, as both lists above show.
    menu->actions().last()->trigger(); // Delete
    EXPECT_EQ(view->contextMenuTargetItemID(), std::nullopt);
    EXPECT_EQ(selectedTitle(doc), "P2");
    EXPECT_EQ(titles(doc, TaskSection::inbox), QStringList({"P2"}));
    view->handleContextMenuPress(idOf(doc, "P2")); // the selected row gets no outline
    EXPECT_EQ(view->contextMenuTargetItemID(), std::nullopt);
}

// Each item acts on the task the menu was opened on, P1 here, while P2 stays selected: the moves, the link
// and the clipboard items keep the selection, Paste and Edit take it to that task.
TEST_F(PanelInteractionTest, ContextMenuItemsActOnTheirTask) {
    // `lists` holds each section's titles joined by spaces, with sections separated by " | ".
    // `aside` holds the one side effect beyond the lists: an opened URL, "editing " plus a title,
    // or new pasteboard text.
    struct Case {
        QString item;
        QString lists;
        QString selected;
        QString aside = {};
    };
    const QList<Case> cases = {
        {"Move to Next", "N1 https://example.com/n N2 P1 | P2 | D1", "P2"},
        {"Move to Done", "N1 https://example.com/n N2 | P2 | P1 D1", "P2"},
        {"Open Link", "N1 https://example.com/n N2 | P1 https://example.com/p P2 | D1", "P2",
         "https://example.com/p"},
        {"Cut", "N1 https://example.com/n N2 | P2 | D1", "P2", "P1"},
        {"Copy", "N1 https://example.com/n N2 | P1 P2 | D1", "P2", "P1"},
        {"Paste", "N1 https://example.com/n N2 | P1 Pasted P2 | D1", "Pasted"},
        {"Edit", "N1 https://example.com/n N2 | P1 P2 | D1", "P1", "editing P1"},
        {"Delete", "N1 https://example.com/n N2 | P2 | D1", "P2"},
    };
    // Each case gets its own file, Case0.vesk, Case1.vesk and so on. Its panel is only hidden
    // afterwards, so documents build up until the fixture tears down.
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.item.toStdString());
        // Only the Open Link case gives P1 a URL, so that case looks the target up under the
        // longer title.
        const bool withLink = c.item == "Open Link";
        OpenDocument& doc = open(QString("Case%1.vesk").arg(i),
                                 withLink ? "N1 https://example.com/n\nN2\n---\nP1 "
                                            "https://example.com/p\nP2\n---\nD1\n"
                                          : "N1 https://example.com/n\nN2\n---\nP1\nP2\n---\nD1\n");
        doc.panel->showPanel();
        settle();
        SessionController& session = doc.session();
        select(doc, "P2");
        // Reset for every case. Paste then inserts a task "Pasted" after P1, and Cut or Copy
        // replace the text with "P1", which the aside check detects.
        pasteboard.text = "Pasted";
        linkOpener.opened.clear();
        const QUuid target = idOf(doc, withLink ? "P1 https://example.com/p" : "P1");
        const auto menu = doc.panel->rootView()->taskContextMenu(target);
        QAction* item = nullptr;
        // Keeps the last action whose text matches the case's item.
        for (QAction* action : menu->actions())
            item = action->text() == c.item ? action : item;
        ASSERT_TRUE(item && item->isEnabled());
        item->trigger();
        // Lets work delayed by up to a second, and the events it posts, finish before the sections
        // are read.
        scheduler.advanceBy(1s);
        settle();
        QStringList sections;
        for (TaskSection section : allTaskSections)
            sections.append(titles(doc, section).join(' '));
        EXPECT_EQ(sections.join(" | "), c.lists);
        EXPECT_EQ(selectedTitle(doc), c.selected);
        // Checked in order: a link that was opened, then an open inline edit, then a pasteboard
        // whose text changed. For Copy, no link was opened and no edit is open, but the pasteboard
        // now holds "P1", so aside is "P1". For Paste, the pasteboard still says "Pasted", so
        // aside is empty.
        const QString aside =
            !linkOpener.opened.isEmpty() ? linkOpener.opened.first().toString()
            : session.inlineEditState()
                ? "editing " + session.itemsByID().find(session.inlineEditState()->itemID)->title
            : pasteboard.text != "Pasted" ? pasteboard.text.value_or(QString())
                                          : QString();
        EXPECT_EQ(aside, c.aside);
        doc.panel->hidePanel();
    }
}

// Hiding the menu alone clears the outline target, without any item being triggered.
TEST_F(PanelInteractionTest, ClosingTheContextMenuRemovesTheOutline) {
    OpenDocument& doc = showWork();
    VeskPanelRootView* view = doc.panel->rootView();
    view->handleContextMenuPress(idOf(doc, "P1"));
    const auto menu = view->taskContextMenu(idOf(doc, "P1"));
    menu->show();
    menu->hide();
    EXPECT_EQ(view->contextMenuTargetItemID(), std::nullopt);
}

// A live reorder puts the dragged task before or after the row under the pointer, depending on
// which half of that row it is over. Examples: C over A's lower half gives A C B, over its upper
// half C A B, and A over C's lower half gives B C A.
TEST_F(PanelInteractionTest, DraggingReordersLiveByTheHalfOfTheRowUnderThePointer) {
    OpenDocument& doc = open("Work.vesk", "\n---\nA\nB\nC\n---\n");
    doc.panel->showPanel();
    settle();
    VeskPanelRootView* view = doc.panel->rootView();
    // `lowerHalf` picks 30.0 for the last field and 10.0 otherwise, with 40 as the third.
    const auto targetOver = [&](const QString& title, bool lowerHalf) {
        return VeskPanelRootView::DropTarget{idOf(doc, title), TaskSection::inbox, 40,
                                             lowerHalf ? 30.0 : 10.0};
    };
    struct Case {
        QString dragged, over;
        bool lowerHalf;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"C", "A", true, {"A", "C", "B"}},
        {"C", "A", false, {"C", "A", "B"}},
        {"A", "C", true, {"B", "C", "A"}},
    };
    for (const Case& c : cases) {
        // Reloads the file, then loads A, B, C into the middle section, so each case starts from A
        // B C whatever the previous drop did.
        doc.document->loadRecognizedDocument(folder.filePath("Work.vesk"), true);
        doc.session().load({{}, {{"A", {}}, {"B", {}}, {"C", {}}}, {}});
        view->setDraggedTaskID(idOf(doc, c.dragged));
        view->performLiveReorder(targetOver(c.over, c.lowerHalf));
        EXPECT_EQ(titles(doc, TaskSection::inbox), c.expected)
            << c.dragged.toStdString() << c.over.toStdString();
        // The drop succeeds and clears the dragged id, ending the drag.
        EXPECT_TRUE(view->performDrop(targetOver(c.over, c.lowerHalf)));
        EXPECT_EQ(view->draggedTaskID(), std::nullopt);
    }
    // Dropping A on its own lower half is refused, and validateDrop refuses A in the working
    // section.
    view->setDraggedTaskID(idOf(doc, "A"));
    EXPECT_FALSE(view->performDrop(targetOver("A", true)));
    EXPECT_FALSE(view->validateDrop({idOf(doc, "A"), TaskSection::working, 40, 0}));
}

// The driver is created before the document, so the row animations run on its manual clock.
TEST_F(PanelInteractionTest, RowsSpringToThePlacesALiveReorderGivesThem) {
    ManualAnimationDriver animations;
    OpenDocument& doc = open("Work.vesk", "\n---\nA\nB\nC\n---\n");
    doc.panel->showPanel();
    settle();
    VeskPanelRootView* view = doc.panel->rootView();
    // Where a row is drawn: its layout top plus the offset the reorder animation still adds.
    const auto drawnTop = [&](const QString& title) {
        return rowOf(doc, title).top + view->reorderOffset(idOf(doc, title));
    };
    const auto over = [&](const QString& title, bool lowerHalf) {
        return VeskPanelRootView::DropTarget{idOf(doc, title), TaskSection::inbox, 40,
                                             lowerHalf ? 30.0 : 10.0};
    };
    // With C moved to the top, C and A are first drawn at their old places. After 60ms C lies
    // between them. Sent back mid-move, C starts from where it was drawn, not from a jump, and it
    // settles at its old place 300ms later.
    const double firstPlace = drawnTop("A"), lastPlace = drawnTop("C");
    view->setDraggedTaskID(idOf(doc, "C"));
    view->performLiveReorder(over("A", false));
    ASSERT_EQ(titles(doc, TaskSection::inbox), QStringList({"C", "A", "B"}));
    EXPECT_DOUBLE_EQ(drawnTop("C"), lastPlace);
    EXPECT_DOUBLE_EQ(drawnTop("A"), firstPlace);
    // Without this turn, advancing the animation clock would not move the rows.
    settle(); // the animation joins the clock
    animations.advanceBy(60ms);
    const double halfway = drawnTop("C");
    EXPECT_LT(halfway, lastPlace);
    EXPECT_GT(halfway, firstPlace);

    // Sent back while still moving, the row turns round where it is.
    view->performLiveReorder(over("B", true));
    ASSERT_EQ(titles(doc, TaskSection::inbox), QStringList({"A", "B", "C"}));
    EXPECT_DOUBLE_EQ(drawnTop("C"), halfway);
    settle();
    animations.advanceBy(60ms);
    EXPECT_GT(drawnTop("C"), halfway);
    EXPECT_LT(drawnTop("C"), lastPlace);
    animations.advanceBy(300ms);
    EXPECT_DOUBLE_EQ(drawnTop("C"), lastPlace);
    EXPECT_DOUBLE_EQ(drawnTop("A"), firstPlace);
}

// A press alone does not select. Moving past the start-drag distance turns it into a drag, whose
// release leaves the selection on P2. A plain click selects P1 without editing, and a double click
// on P2 edits P2.
TEST_F(PanelInteractionTest, AClickSelectsARowWhileADragLeavesTheSelectionWhereItWas) {
    OpenDocument& doc = showWork();
    QWidget* viewport = doc.panel->rootView()->viewport();
    select(doc, "P2");
    const QPoint onP1 = pointOnRow(doc, "P1");
    QTest::mousePress(viewport, Qt::LeftButton, {}, onP1);
    EXPECT_EQ(selectedTitle(doc), "P2");
    QTest::mouseMove(viewport, onP1 + QPoint(0, QApplication::startDragDistance() + 1));
    QTest::mouseRelease(viewport, Qt::LeftButton, {},
                        onP1 + QPoint(0, QApplication::startDragDistance() + 1));
    EXPECT_EQ(selectedTitle(doc), "P2");

    QTest::mouseClick(viewport, Qt::LeftButton, {}, onP1);
    EXPECT_EQ(selectedTitle(doc), "P1");
    EXPECT_FALSE(doc.session().inlineEditState());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, pointOnRow(doc, "P2"));
    ASSERT_TRUE(doc.session().inlineEditState());
    EXPECT_EQ(doc.session().inlineEditState()->itemID, idOf(doc, "P2"));
}

// The drag carries no text. Dropping it on the input editor's viewport or on the search field is
// therefore not accepted, so a task cannot be pasted into them as text.
TEST_F(PanelInteractionTest, ADraggedTaskIsNoTextForTheEditorsOrTheSearchField) {
    OpenDocument& doc = showWork();
    VeskPanelRootView* view = doc.panel->rootView();
    // Opens the input row directly through the session, so an input editor exists to receive the
    // drag.
    doc.session().beginAddingNewItem({});
    settle();
    ASSERT_NE(view->inputEditor(), nullptr);
    const QPoint onP1 = pointOnRow(doc, "P1");
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, onP1);
    QTest::mouseMove(view->viewport(), onP1 + QPoint(0, QApplication::startDragDistance() + 1));
    const QDrag* drag = view->findChild<QDrag*>(); // the drag has ended, but is not deleted yet
    ASSERT_NE(drag, nullptr);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton);
    const QMimeData* data = drag->mimeData();
    EXPECT_FALSE(data->hasText());
    for (QWidget* field :
         {view->inputEditor()->viewport(), static_cast<QWidget*>(doc.panel->panel()->searchField())}) {
        QDragEnterEvent enter(QPoint(4, 4), Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(field, &enter);
        EXPECT_FALSE(enter.isAccepted()) << field->metaObject()->className();
    }
}

// The list shows the move: the pointer carries no picture of the row, only a pixel of the list's own
// background, which shows nothing where the window system has no transparency.
TEST_F(PanelInteractionTest, NothingVisibleFollowsThePointerWhileARowIsDragged) {
    OpenDocument& doc = showWork();
    VeskPanelRootView* view = doc.panel->rootView();
    const QPoint onP1 = pointOnRow(doc, "P1");
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, onP1);
    QTest::mouseMove(view->viewport(), onP1 + QPoint(0, QApplication::startDragDistance() + 1));
    const QDrag* drag = view->findChild<QDrag*>();
    ASSERT_NE(drag, nullptr);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton);
    const QImage image = drag->pixmap().toImage();
    ASSERT_EQ(image.size(), QSize(1, 1));
    EXPECT_EQ(image.pixelColor(0, 0), view->viewport()->palette().color(view->viewport()->backgroundRole()));
}

// Called with begin(40) and a 400-high view, the scroller moves the bar only when the pointer is
// within 40 of an edge. At y 30 it scrolls up, at 41, 200 and 359 not at all, and at 370 it
// scrolls down. Nearer the edge it goes faster: y 0 beats y 30, and y 400 beats y 370.
TEST(DragAutoScrollTest, ScrollsWhileThePointerIsWithinARowOfAnEdgeFasterNearerIt) {
    ManualScheduler scheduler;
    QScrollBar bar;
    bar.setRange(0, 1000);
    QList<double> toldAt;
    DragAutoScroll autoScroll(scheduler, bar);
    // Records the pointer y reported on each scroll step.
    QObject::connect(&autoScroll, &DragAutoScroll::scrolled, [&](double y) { toldAt.append(y); });
    autoScroll.begin(40);
    // Every measurement starts from 500, follows for 160ms, then stops, so the results are
    // comparable. A negative result means the bar scrolled up.
    const auto scrolledFrom500 = [&](double pointerY) {
        bar.setValue(500);
        autoScroll.follow(pointerY, 400);
        scheduler.advanceBy(160ms);
        autoScroll.stop();
        return bar.value() - 500;
    };
    EXPECT_LT(scrolledFrom500(0), scrolledFrom500(30));
    EXPECT_LT(scrolledFrom500(30), 0);
    EXPECT_EQ(scrolledFrom500(41), 0);
    EXPECT_EQ(scrolledFrom500(200), 0);
    EXPECT_EQ(scrolledFrom500(359), 0);
    EXPECT_GT(scrolledFrom500(400), scrolledFrom500(370));
    EXPECT_GT(scrolledFrom500(370), 0);
    // Each step tells where the pointer is, for the row now under it to take the dragged one's place.
    EXPECT_EQ(toldAt.last(), 370);

    // It stops at the end of the list, and with the drag.
    bar.setValue(995);
    // From 995 it reaches the maximum of 1000 and stops there with no work left pending. After
    // end(), following schedules no movement, and the bar stays at 500.
    autoScroll.follow(400, 400);
    scheduler.advanceBy(1s);
    EXPECT_EQ(bar.value(), 1000);
    EXPECT_FALSE(scheduler.hasPendingWork());
    bar.setValue(500);
    autoScroll.follow(400, 400);
    autoScroll.end();
    scheduler.advanceBy(1s);
    EXPECT_EQ(bar.value(), 500);
}

// Link places are worked out after a delay. Until then, a pointer over the label shows the arrow.
// After 120ms, a new move shows the pointing hand over the label and the arrow over plain text.
TEST_F(PanelInteractionTest, LinksShowThePointingHandOnceTheirPlacesAreKnown) {
    OpenDocument& doc = showLinks();
    VeskPanelRootView* view = doc.panel->rootView();
    const QPoint overLabel = overLinkLabel(doc);
    const QPoint overPlainText = pointOnRow(doc, linkedTitle);
    QTest::mouseMove(view->viewport(), overLabel);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor); // not worked out yet
    scheduler.advanceBy(std::chrono::milliseconds(120));
    // A new move, one pixel over, makes the view look up the cursor again now that the link places
    // are known.
    QTest::mouseMove(view->viewport(), overLabel + QPoint(1, 0));
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(view->viewport(), overPlainText);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);
}

// A click on the label opens the URL and leaves "Other" selected. A click beside it selects the
// row without opening anything. A double click on the label opens the link once more, for two in
// all, without starting an edit. A double click beside it starts an edit and opens nothing.
TEST_F(PanelInteractionTest, AClickOnALinkOpensItWhileAClickBesideItSelectsTheRow) {
    OpenDocument& doc = showLinks();
    QWidget* viewport = doc.panel->rootView()->viewport();
    select(doc, "Other");
    scheduler.advanceBy(120ms); // the places of the links are worked out
    QTest::mouseClick(viewport, Qt::LeftButton, {}, overLinkLabel(doc));
    EXPECT_EQ(linkOpener.opened, QList<QUrl>({QUrl("https://example.com/docs")}));
    EXPECT_EQ(selectedTitle(doc), "Other");

    QTest::mouseClick(viewport, Qt::LeftButton, {}, pointOnRow(doc, linkedTitle));
    EXPECT_EQ(selectedTitle(doc), linkedTitle);
    EXPECT_EQ(linkOpener.opened.size(), 1);
    // A double click on the link opens it once and leaves the row's raw text alone; beside it, it edits.
    doubleClick(viewport, overLinkLabel(doc));
    EXPECT_FALSE(doc.session().inlineEditState());
    EXPECT_EQ(linkOpener.opened.size(), 2);
    doubleClick(viewport, pointOnRow(doc, linkedTitle));
    EXPECT_TRUE(doc.session().inlineEditState());
    EXPECT_EQ(linkOpener.opened.size(), 2);
}

// A key move reveals a row and scrolls, while a selection made through the session does not. Up
// then Down from Task 59 scrolls to the maximum. Selecting Task 40 leaves the bar still after
// 500ms. Down to Task 41, below the view, scrolls so the row's bottom plus 16 meets the viewport's
// bottom.
TEST_F(PanelInteractionTest, RevealsScrollTheSelectionIntoViewButClicksDoNot) {
    OpenDocument& doc = showLongList();
    VeskPanelRootView* view = doc.panel->rootView();
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);

    select(doc, "Task 59");
    doc.session().moveSelectionUp();
    doc.session().moveSelectionDown(); // a reveal of the last task
    scheduler.runPending();
    EXPECT_EQ(bar->value(), bar->maximum()); // only as far as the document goes

    bar->setValue(0);
    const int before = bar->value();
    select(doc, "Task 40"); // a click selects without a reveal
    scheduler.advanceBy(std::chrono::milliseconds(500));
    EXPECT_EQ(bar->value(), before);

    doc.session().moveSelectionDown(); // Task 41, below the visible area
    scheduler.runPending();
    const auto rows = layoutRows(view);
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) {
        // Row ids combine the task's id with its section, here the completed section.
        return r.id() == RenderedRow::taskRowID(idOf(doc, "Task 41"), TaskSection::completed);
    });
    ASSERT_NE(row, rows.end());
    // For example, if Task 41 ends at content y 1700 and the viewport is 400 high, the bar goes to
    // 1700 + 16 − 400 = 1316, give or take 1.
    EXPECT_NEAR(bar->value() + view->viewport()->height(), row->top + row->height + 16, 1);
}

// A key move schedules a reveal in more than one pass. A click on the partly hidden last row,
// before the later pass runs, cancels it, so the list is still at the top after all timers and
// animations have run.
TEST_F(PanelInteractionTest, AClickSoonAfterAKeyMoveCallsOffTheRevealStillToCome) {
    ManualAnimationDriver animations;
    OpenDocument& doc = showLongList();
    VeskPanelRootView* view = doc.panel->rootView();
    select(doc, "Task 2");
    scheduler.advanceBy(1s);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(selectedTitle(doc), "Task 3");
    scheduler.runPending(); // the first pass: Task 3 is in view already
    // Two pixels above the viewport's bottom, where the last row in view is cut off.
    const int lastVisibleY = view->viewport()->height() - 2;
    const QString partlyHidden = titleAt(doc, lastVisibleY);
    ASSERT_FALSE(partlyHidden.isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      QPoint(int(PanelGeometry::textLeft + 2), lastVisibleY));
    EXPECT_EQ(selectedTitle(doc), partlyHidden);
    scheduler.advanceBy(500ms);
    settle();
    animations.advanceBy(500ms);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
}

// Opened below the rows in view, and again once its text wraps onto a second line, the input row stands as a
// revealed task row does: whole, with the same margin below it.
TEST_F(PanelInteractionTest, TheInputRowIsRevealedWithTheMarginOfATaskRow) {
    ManualAnimationDriver animations;
    QByteArray contents;
    for (int i = 0; i < 40; ++i)
        contents += "Task " + QByteArray::number(i) + "\n";
    OpenDocument& doc = open("Long.vesk", contents + "---\nLater\n---\n");
    doc.panel->showPanel();
    settle();
    doc.panel->rootView()->setFocus();
    scheduler.advanceBy(1s);
    VeskPanelRootView* view = doc.panel->rootView();
    QScrollBar* bar = view->verticalScrollBar();
    // Ten rounds of 100ms of scheduler time, animation time and settling let every reveal pass and
    // scroll animation finish. Returns the gap between the input row's bottom and the viewport's
    // bottom in content coordinates, or −1 if there is no input row.
    const auto marginBelowInputRow = [&] {
        for (int step = 0; step < 10; ++step) {
            settle();
            scheduler.advanceBy(100ms);
            animations.advanceBy(100ms);
        }
        const auto row = view->rowLayout().rowRect(SessionSelection::input());
        return row ? bar->value() + view->viewport()->height() - row->bottom() : -1.0;
    };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N);
    ASSERT_EQ(doc.session().selection(), SessionSelection::input());
    EXPECT_NEAR(marginBelowInputRow(), PanelGeometry::revealBottomPadding, 1);

    // The input row's one-line height, before any text is typed, so the check below can show the
    // row grew.
    const double oneLine = view->rowLayout().rowRect(SessionSelection::input())->height();
    QTest::keyClicks(QApplication::focusWidget(), QString("word ").repeated(30));
    EXPECT_NEAR(marginBelowInputRow(), PanelGeometry::revealBottomPadding, 1);
    EXPECT_GT(view->rowLayout().rowRect(SessionSelection::input())->height(), oneLine);
}

// Each of the sixty tasks has an eight-line note that appears when the task is selected and the
// row expands. The test picks the last task that fits with the reveal padding, selects it with Up,
// and lets it grow. The reveal then scrolls until the grown row's bottom plus padding is in view,
// without pushing its top out.
TEST_F(PanelInteractionTest, TheRevealFollowsARowThatGrowsUntilItsBottomIsInView) {
    ManualAnimationDriver animations;
    OpenDocument& doc = showLongList(8);
    VeskPanelRootView* view = doc.panel->rootView();
    QScrollBar* bar = view->verticalScrollBar();
    const double height = view->viewport()->height();
    const auto task = [](int index) { return QString("Task %1").arg(index); };
    const auto bottomOf = [&](int index) {
        const auto row = rowOf(doc, task(index));
        return row.top + row.height;
    };
    // The last task shown whole with the padding of a reveal below it: its note will not fit.
    int index = 0;
    // Stops at the first task whose next row would not fit with the padding. For example, with
    // 30-high rows from 0, a 400-high view and padding 16, row 12 ends at 390 and 406 > 400, so
    // the grower is Task 11, ending at 360.
    while (bottomOf(index + 1) + PanelGeometry::revealBottomPadding <= height)
        ++index;
    const QString grower = task(index);
    scheduler.advanceBy(1s); // the reveal of the window's first showing is over
    select(doc, task(index + 1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    ASSERT_EQ(selectedTitle(doc), grower);
    scheduler.runPending();
    ASSERT_EQ(bar->value(), 0); // in view until it grows

    scheduler.advanceBy(140ms); // the row starts to grow
    settle();
    animations.advanceBy(40ms);
    scheduler.advanceBy(40ms); // the second pass meets it halfway
    for (int frame = 0; frame < 30; ++frame) {
        settle();
        animations.advanceBy(16ms);
    }
    const auto row = rowOf(doc, grower);
    EXPECT_GT(row.height, 100);
    // Both bounds are needed: the first shows the reveal followed the growth down, the second that
    // it did not scroll past the row's top.
    EXPECT_LE(row.top + row.height + PanelGeometry::revealBottomPadding, bar->value() + height + 1);
    EXPECT_GE(row.top, bar->value());
}

} // namespace
