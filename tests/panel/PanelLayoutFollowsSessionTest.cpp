// The list lays out again only what a change touched, so after any change its rows must stand where a layout
// made afresh from the session would put them, and each open editor over its own row.
#include "PanelFixture.h"
#include "panel/GrowingTextView.h"
#include "panel/PanelStyle.h"
#include "support/ManualAnimationDriver.h"
#include "support/OutsideWriters.h"

#include <QAbstractTextDocumentLayout>
#include <QLineEdit>
#include <QTest>
#include <random>

namespace {

using namespace std::chrono_literals;
using Kind = PanelRowLayout::Row::Kind;

class PanelLayoutFollowsSessionTest : public PanelFixture {
protected:
    OpenDocument& showList(const QByteArray& contents) {
        OpenDocument& doc = open("Work.vesk", contents);
        doc.panel->showPanel();
        window = doc.panel->panel()->window();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        view = doc.panel->rootView();
        view->setFocus();
        settleAll();
        return doc;
    }

    // A key as the window system delivers it: to the focused widget of the active window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window->windowHandle(), key, modifiers);
        settleAll();
    }
    void type(const QString& text) {
        for (QChar c : text)
            QTest::keyClick(window->windowHandle(), c.toLatin1());
        settleAll();
    }
    void click(QPoint viewportPoint) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, viewportPoint);
        settleAll();
    }

    // Past the expansion's delay, its spring and the reveal's scroll, the editors' height reports included.
    void settleAll() {
        for (int i = 0; i < 3; ++i) {
            settle();
            scheduler.advanceBy(400ms);
            settle();
            animations.advanceBy(400ms);
        }
        settle();
    }

    static double editorTextHeight(const GrowingTextView& editor) {
        return std::max(editor.document()->documentLayout()->documentSize().height(),
                        PanelStyle::pixelSize(editor.font()));
    }

    // How the session's rows must look once the list has settled: the edited task as tall as its editor's
    // text, else the selected task showing its whole text; the input row as tall as its editor's text.
    PanelRowLayout freshLayout(SessionController& session) const {
        PanelRowLayout::Presentation presentation;
        if (session.isCreatingNewItem()) {
            presentation.inputDraft = session.inputDraft();
            presentation.inputEditorHeight = view->inputEditor() ? editorTextHeight(*view->inputEditor()) : 0;
        }
        std::optional<QUuid> expanded = session.selection().taskID();
        if (const auto& edit = session.inlineEditState()) {
            expanded = presentation.editedTaskID = edit->itemID;
            if (view->inlineEditor())
                presentation.editorHeights.insert(edit->itemID, editorTextHeight(*view->inlineEditor()));
        }
        PanelRowLayout layout;
        layout.setWidth(view->scrollContentWidth());
        if (expanded && session.section(*expanded)) {
            const SessionItem* item = session.itemsByID().find(*expanded);
            const TaskSection section = *session.section(*expanded);
            const double whole = layout.expandedTextHeight(
                item->title, item->note,
                RenderedRow::Task{*expanded, section, section == TaskSection::completed});
            presentation.expandedTaskID = expanded;
            presentation.selectionStates.insert(*expanded, {true, whole});
        }
        layout.layOut(session.renderedRows(), presentation, {});
        return layout;
    }

    // The same rows in the same places; an editor's own height may differ by the half pixel below which it
    // reports no change.
    static void expectSameRows(const PanelRowLayout& laidOut, const PanelRowLayout& fresh,
                               const std::string& trace) {
        const auto described = [](const PanelRowLayout& layout) {
            QStringList rows;
            for (qsizetype index = 0; index < layout.count(); ++index) {
                const auto row = layout.row(index);
                rows.append(QStringLiteral("%1 top %2 height %3")
                                .arg(row.id().left(14))
                                .arg(row.top)
                                .arg(row.height));
            }
            return rows.join(u'\n').toStdString();
        };
        bool same = laidOut.count() == fresh.count();
        for (qsizetype index = 0; same && index < laidOut.count(); ++index) {
            const auto a = laidOut.row(index);
            const auto b = fresh.row(index);
            same = a.id() == b.id() && std::abs(a.top - b.top) <= 1 && std::abs(a.height - b.height) <= 1 &&
                   std::abs(a.textHeight - b.textHeight) <= 1;
        }
        EXPECT_TRUE(same) << "laid out:\n"
                          << described(laidOut) << "\nafresh:\n"
                          << described(fresh) << "\n"
                          << trace;
    }

    // Every editor on screen lies inside the row it edits, and an open edit whose task has a row shows its
    // editor with the session's draft.
    void expectEditorsInsideTheirRows(SessionController& session, const std::string& trace) {
        const PanelRowLayout& layout = view->rowLayout();
        const double scroll = view->verticalScrollBar()->value();
        const auto expectInside = [&](GrowingTextView* editor, const std::optional<PanelRowLayout::Row>& row,
                                      const char* which) {
            if (!editor || !editor->isVisibleTo(view))
                return;
            ASSERT_TRUE(row) << which << " editor shown without its row; " << trace;
            const QRectF rowRect(0, row->top, view->viewport()->width(), row->height);
            const QRectF editorRect = QRectF(editor->geometry()).translated(0, scroll);
            EXPECT_TRUE(rowRect.contains(editorRect))
                << which << " editor from " << editorRect.top() << " to " << editorRect.bottom()
                << " outside its row from " << rowRect.top() << " to " << rowRect.bottom() << "; " << trace;
        };
        expectInside(view->inputEditor(), layout.inputRow(), "input");
        const auto& edit = session.inlineEditState();
        const auto editedRow = edit ? layout.taskRow(edit->itemID) : std::nullopt;
        expectInside(view->inlineEditor(), editedRow, "in-place");
        if (editedRow) {
            ASSERT_TRUE(view->inlineEditor() && view->inlineEditor()->isVisibleTo(view))
                << "the edited task's row shows no editor; " << trace;
            EXPECT_EQ(view->inlineEditor()->toPlainText(), edit->draftText) << trace;
        }
    }

    ManualAnimationDriver animations;
    QWidget* window = nullptr;
    VeskPanelRootView* view = nullptr;
};

// A random person at the keyboard and the mouse, with another program rewriting the file now and then: after
// each step the list must look as if laid out afresh.
TEST_F(PanelLayoutFollowsSessionTest, AfterEveryStepTheRowsEqualAFreshLayoutAndEditorsStayInTheirRows) {
    const QByteArray contents = "Call Ana about the lease before the end of the month, and the keys\n"
                                "> bring the lease\n"
                                "Plan the week\n"
                                "---\n"
                                "Buy milk\n"
                                "Pay the electricity bill that came in the post on Monday morning\n"
                                "> before Friday\n"
                                "> the account number is on the back\n"
                                "Water plants\n"
                                "---\n"
                                "Book the flights\n";
    const QStringList words = {"milk", "a much longer stretch of words that wraps past the window's edge",
                               "pay", "ana"};
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        OpenDocument& doc = showList(contents);
        SessionController& session = doc.session();
        QLineEdit* searchField = doc.panel->panel()->searchField();
        std::mt19937 random(seed);
        const auto pick = [&](int count) { return int(random() % unsigned(count)); };
        const auto aWord = [&] { return words.at(pick(int(words.size()))); };
        int outsideEdits = 0;
        struct Step {
            QString name;
            std::function<void()> take;
        };
        // What a person may do, by where the keys go: the search field, an editor, or the list.
        const QList<Step> inSearchField = {
            {"search letter", [&] { type(QString(QChar(u"aeilmnoprt"[pick(10)]))); }},
            {"search Backspace", [&] { press(Qt::Key_Backspace); }},
            {"search Escape", [&] { press(Qt::Key_Escape); }},
            {"search Down", [&] { press(Qt::Key_Down); }},
            {"click a row",
             [&] {
                 const double scroll = view->verticalScrollBar()->value();
                 const auto rows = view->rowLayout().rowsIn(scroll, scroll + 300);
                 const auto& row = rows.at(pick(int(rows.size())));
                 click(QPoint(60, int(row.top + row.height / 2 - scroll)));
             }},
        };
        const QList<Step> inEditor = {
            {"type a word", [&] { type(" " + aWord()); }},
            {"Shift+Return and a word", [&] { press(Qt::Key_Return, Qt::ShiftModifier), type(aWord()); }},
            {"Backspace x8",
             [&] {
                 for (int i = 0; i < 8; ++i)
                     press(Qt::Key_Backspace);
             }},
            {"select all, a word", [&] { press(Qt::Key_A, Qt::ControlModifier), type("short"); }},
            {"Return", [&] { press(Qt::Key_Return); }},
            {"Escape", [&] { press(Qt::Key_Escape); }},
            {"Ctrl+F", [&] { press(Qt::Key_F, Qt::ControlModifier); }},
        };
        // The first three also while text entry is open but its editor does not have the keys.
        const QList<Step> inList = {
            {"j", [&] { press(Qt::Key_J); }},
            {"Up", [&] { press(Qt::Key_Up); }},
            {"Ctrl+F", [&] { press(Qt::Key_F, Qt::ControlModifier); }},
            {"Return", [&] { press(Qt::Key_Return); }},
            {"n", [&] { press(Qt::Key_N); }},
            {"Ctrl+Z", [&] { press(Qt::Key_Z, Qt::ControlModifier); }},
            {"Ctrl+Shift+Z", [&] { press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }},
            {"Ctrl+C, Ctrl+V",
             [&] { press(Qt::Key_C, Qt::ControlModifier), press(Qt::Key_V, Qt::ControlModifier); }},
            {"k", [&] { press(Qt::Key_K); }},
            {"Delete", [&] { press(Qt::Key_Delete); }},
            {"sed -i adds a task",
             [&] {
                 OutsideWriters::run("sed", {"-i", "$a Outside " + QString::number(++outsideEdits),
                                             folder.filePath("Work.vesk")});
                 OutsideWriters::deliverNotices();
                 doc.document->handleSafeSyncPoint();
                 settleAll();
             }},
        };
        QStringList steps;
        for (int count = 0; count < 120; ++count) {
            const bool textEntry = session.isCreatingNewItem() || session.inlineEditState();
            const Step& step = searchField->hasFocus() ? inSearchField.at(pick(int(inSearchField.size())))
                               : qobject_cast<GrowingTextView*>(QApplication::focusWidget())
                                   ? inEditor.at(pick(int(inEditor.size())))
                                   : inList.at(pick(textEntry ? 3 : int(inList.size())));
            step.take();
            steps.append(step.name);
            const std::string trace = "after " + steps.join(", ").toStdString();
            expectSameRows(view->rowLayout(), freshLayout(session), trace);
            expectEditorsInsideTheirRows(session, trace);
            if (HasFatalFailure() || HasFailure())
                return;
        }
        TearDown();
    }
}

// A task brought back by an undo is selected again and waits for the expansion's delay like any newly
// selected task: it does not come back expanded from before it was deleted.
TEST_F(PanelLayoutFollowsSessionTest, ATaskAnUndoBringsBackStaysOneLineUntilItsExpansionIsDue) {
    OpenDocument& doc = showList("Call Ana\n> bring the lease\n> and the keys\nPlan the week\n---\n---\n");
    const QUuid ana = idOf(doc, "Call Ana");
    ASSERT_EQ(doc.session().selection(), SessionSelection::task(ana));
    ASSERT_GT(rowOf(doc, "Call Ana").textHeight, rowOf(doc, "Plan the week").textHeight) << "expanded";
    press(Qt::Key_Delete);
    QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    ASSERT_EQ(doc.session().selection(), SessionSelection::task(ana));
    EXPECT_EQ(rowOf(doc, "Call Ana").textHeight, rowOf(doc, "Plan the week").textHeight);
    settleAll();
    EXPECT_GT(rowOf(doc, "Call Ana").textHeight, rowOf(doc, "Plan the week").textHeight);
}

} // namespace
