#include "DocumentControllerFixture.h"

using namespace std::chrono_literals;

namespace {

using namespace OutsideWriters;

// Pending and Done hold more tasks than one chunk of an id list, so changes land in several chunks.
QByteArray longList() {
    QByteArrayList sections;
    for (const auto& [prefix, count] : {std::pair{"N", 5}, std::pair{"P", 150}, std::pair{"D", 300}}) {
        QByteArrayList tasks;
        for (int i = 0; i < count; ++i)
            tasks.append(prefix + QByteArray::number(i) + (i % 7 == 0 ? "\n> a note" : ""));
        sections.append(tasks.join('\n'));
    }
    return sections.join("\n---\n");
}

class DocumentUndoTest : public DocumentControllerFixture {
protected:
    QByteArray fileText() { return read(path("Work.vesk")); }

    void select(const QString& title) { session().select(SessionSelection::task(idOf(title))); }

    QUuid idOf(const QString& title) {
        for (TaskSection section : allTaskSections) {
            for (const QUuid& id : session().itemIDs(section)) {
                if (session().itemsByID().find(id)->title == title)
                    return id;
            }
        }
        ADD_FAILURE() << "no task titled " << title.toStdString();
        return {};
    }

    QString selectedTitle() {
        const auto id = session().selection().taskID();
        const SessionItem* item = id ? session().itemsByID().find(*id) : nullptr;
        return item ? item->title : QStringLiteral("<no task>");
    }
};

// Every kind of change, one after the other, then undone back to the first and redone to the last: each
// step brings back the file text and the selection it had. A reload from disk starts the history afresh.
TEST_F(DocumentUndoTest, UndoAndRedoBringBackEachChangesFileTextAndSelection) {
    openFile("Work.vesk", longList());
    session().addInboxItem("before the reload", std::nullopt);
    run("sed", {"-i", "s/^P5$/P5 written outside/", path("Work.vesk")});
    deliverNotices();
    controller->handleSafeSyncPoint();
    ASSERT_TRUE(titles(TaskSection::inbox).contains("P5 written outside"));
    EXPECT_FALSE(session().canUndo());

    // The task selected before the change, when it acts on one.
    const struct {
        const char* name;
        const char* selected;
        std::function<void()> change;
    } changes[] = {
        {"add", nullptr, [&] { session().addInboxItem("Added", "with a note"); }},
        {"edit", "P140",
         [&] {
             session().startEditingSelectedItem();
             session().updateInlineEditDraft("P140 edited\nand noted");
             session().commitInlineEdit();
         }},
        {"move down across chunks", "P126", [&] { session().moveSelectedItemDown(); }},
        {"move to Next", "P60",
         [&] {
             session().moveSelectedItemToNext();
             scheduler.advanceBy(1s);
         }},
        {"complete", "N2",
         [&] {
             session().toggleCompletionForSelectedItem();
             scheduler.advanceBy(1s);
         }},
        {"back from Done", "D200", [&] { session().toggleCompletionForSelectedItem(); }},
        {"reorder", nullptr, [&] { session().reorderItem(idOf("D10"), TaskSection::completed, 250, false); }},
        {"delete", "P3", [&] { session().deleteSelectedItem(); }},
        {"start completing", "N3", [&] { session().toggleCompletionForSelectedItem(); }},
        // The completion lands after this step is recorded, so undoing the step undoes both.
        {"delete while it completes", "N1",
         [&] {
             session().deleteSelectedItem();
             scheduler.advanceBy(1s);
         }},
        {"cut", "D299", [&] { session().cutSelectedItemToPasteboard(); }},
        {"paste", "N0", [&] { session().pasteItemFromPasteboard(); }},
    };

    // The file text before each change and after the last; the selection at each change and after the last.
    QByteArrayList texts{fileText()};
    QStringList selections;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        if (c.selected)
            select(c.selected);
        selections.append(selectedTitle());
        c.change();
        texts.append(fileText());
    }
    selections.append(selectedTitle());
    for (qsizetype step = std::size(changes) - 1; step >= 0; --step) {
        SCOPED_TRACE(std::string("undo ") + changes[step].name);
        session().undo();
        EXPECT_EQ(fileText(), texts.at(step));
        EXPECT_EQ(selectedTitle(), selections.at(step));
    }
    session().undo();
    EXPECT_EQ(fileText(), texts.first()) << "undone past the reload";
    // A redo brings back the selection the undo left.
    for (qsizetype step = 1; step < texts.size(); ++step) {
        SCOPED_TRACE(std::string("redo ") + changes[step - 1].name);
        session().redo();
        EXPECT_EQ(fileText(), texts.at(step));
        EXPECT_EQ(selectedTitle(), selections.at(step));
    }
    EXPECT_EQ(controller->syncState(), SyncState::inSync);
    EXPECT_TRUE(alerts.shown.isEmpty());
}

} // namespace
