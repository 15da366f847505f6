#include "core/session/SessionFileText.h"

#include "SessionFixture.h"

#include <random>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using VeskDocument = DocumentService::VeskDocument;
using VeskTask = DocumentService::VeskTask;

class SessionFileTextTest : public SessionFixture {
protected:
    QByteArray serialized() const { return DocumentService().serialize(session.currentDocument()).toUtf8(); }
};

// Titles and notes the writer has to carry specially, in every place of a file.
QList<VeskTask> oddTasks() {
    return {{u"\uFEFFmark first"_s, std::nullopt},
            {u"---"_s, u"a note\r\nover CR LF\rand CR"_s},
            {u"  > quoted"_s, u"\n\n"_s},
            {u""_s, u""_s},
            {u"lone \xD800 surrogate \xDC00"_s, u"see [it](https://example.com/a?b=c)"_s},
            {u"line\u2028separator and\nbreak"_s, u"  indented\n\nlast "_s},
            {u"émoji 🧾 and \u00A0no-break"_s, std::nullopt},
            {u"\xD83D"_s, u"\xDE00 cut pair"_s}};
}

TEST_F(SessionFileTextTest, WritesTheBytesOfTheWholeSerializerForEveryDocument) {
    const QList<VeskTask> odd = oddTasks();
    const struct {
        const char* name;
        VeskDocument document;
    } cases[] = {
        {"the empty document", {}},
        {"odd tasks in Next", {odd, {}, {}}},
        {"odd tasks in Pending and Done only", {{}, odd, odd}},
        {"odd tasks everywhere", {odd, odd, odd}},
        {"an empty Pending between", {odd.mid(0, 2), {}, odd.mid(2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session.load(c.document);
        EXPECT_EQ(SessionFileText().bytes(session.lists()), serialized());
    }
}

// One writer kept over many changes of a list of several chunks must never hand out a piece written
// before a change that touched it: edits, additions, deletions, moves in and between sections, undo and
// redo, and a new load.
TEST_F(SessionFileTextTest, KeptPiecesFollowEveryKindOfChange) {
    const QList<VeskTask> odd = oddTasks();
    VeskDocument document;
    for (int i = 0; i < 900; ++i) {
        const VeskTask task =
            i % 50 == 0 ? odd.at(i / 50 % odd.size())
                        : VeskTask{u"Task %1"_s.arg(i), i % 7 ? std::nullopt : std::optional(u"n"_s)};
        (i % 20 == 0  ? document.workingItems
         : i % 4 == 0 ? document.inboxItems
                      : document.completedItems)
            .append(task);
    }
    session.load(document);
    SessionFileText text;
    ASSERT_EQ(text.bytes(session.lists()), serialized());

    std::mt19937 random(1216);
    const auto anyTask = [&] {
        const TaskSection section = allTaskSections[random() % 3];
        const IdList& ids = session.itemIDs(section);
        if (!ids.isEmpty())
            session.select(SessionSelection::task(ids.at(random() % ids.size())));
    };
    for (int step = 0; step < 400; ++step) {
        anyTask();
        switch (random() % 9) {
        case 0:
            session.startEditingSelectedItem();
            session.updateInlineEditDraft(odd.at(random() % odd.size()).title + u"\nnote %1"_s.arg(step));
            session.commitInlineEdit();
            break;
        case 1:
            session.addInboxItem(u"Added %1"_s.arg(step), step % 2 ? std::nullopt : std::optional(u"x"_s));
            break;
        case 2:
            session.deleteSelectedItem();
            break;
        case 3:
            session.moveSelectedItemUp();
            break;
        case 4:
            session.moveSelectedItemDown();
            break;
        case 5:
            session.moveSelectedItemToNext();
            break;
        case 6:
            session.moveSelectedItemToDone();
            break;
        case 7:
            session.undo();
            break;
        case 8:
            session.redo();
            break;
        }
        scheduler.advanceBy(1s);
        ASSERT_EQ(text.bytes(session.lists()), serialized()) << "step " << step;
    }
    session.load({odd, {}, {}});
    EXPECT_EQ(text.bytes(session.lists()), serialized());
}

// A byte-order mark at the start of a file would be dropped when read, so the task that comes to open the
// file gets its shield even when the piece it is in was written before, behind other tasks.
TEST_F(SessionFileTextTest, TheTaskThatComesToOpenTheFileIsShielded) {
    VeskDocument document;
    for (int i = 0; i < 128; ++i)
        document.workingItems.append({u"Task %1"_s.arg(i), std::nullopt});
    document.workingItems.append({u"\uFEFFmark"_s, std::nullopt});
    session.load(document);
    SessionFileText text;
    for (int i = 0; i < 128; ++i) {
        text.bytes(session.lists());
        session.select(SessionSelection::task(session.itemIDs(TaskSection::working).first()));
        session.deleteSelectedItem();
    }
    EXPECT_EQ(text.bytes(session.lists()), serialized());
}

// A long list's text is not taken anew at each save, where the pages of a freed one would go back to the
// system and be faulted in again: after a change the text lands in the storage of the one before the last,
// which the caller has let go of, even when other memory was taken meanwhile. A text the caller still holds
// keeps its bytes.
TEST_F(SessionFileTextTest, TheNextTextReusesTheStorageOfTheTextBeforeTheLast) {
    VeskDocument document;
    for (int i = 0; i < 300; ++i)
        document.inboxItems.append({u"Task %1"_s.arg(i), std::nullopt});
    session.load(document);
    SessionFileText text;
    const auto changed = [&] {
        session.select(SessionSelection::task(session.itemIDs(TaskSection::inbox).at(150)));
        session.moveSelectedItemDown();
        return text.bytes(session.lists());
    };
    QByteArray saved = text.bytes(session.lists());
    const char* firstStorage = saved.constData();
    saved = changed();
    const QByteArray takenMeanwhile(saved.size(), 'x');
    saved = changed();
    EXPECT_EQ(saved.constData(), firstStorage);
    EXPECT_EQ(saved, serialized());

    const QByteArray held = saved;
    const QByteArray heldBytes(held.constData(), held.size());
    saved = changed();
    saved = changed();
    EXPECT_EQ(held, heldBytes);
    EXPECT_EQ(saved, serialized());
}

} // namespace
