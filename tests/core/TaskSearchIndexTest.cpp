#include "core/session/TaskSearchIndex.h"

#include "core/TextRules.h"
#include "core/session/ChangeNotices.h"
#include "core/session/TaskList.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// A list long enough that preparing it takes several slices, changed at random while partly prepared, then
// prepared in full: each task's text stands where the list has the task and answers as its search key does.
class TaskSearchIndexTest : public ::testing::Test {
protected:
    TaskSearchIndexTest() { load(2400); }

    void load(int count) {
        DocumentService::VeskDocument document;
        for (int i = 0; i < count; ++i)
            (i % 3 == 0 ? document.workingItems : document.completedItems).append({title(), note()});
        tasks.load(document);
    }

    qsizetype pick(qsizetype count) { return qsizetype(random() % quint64(count)); }

    // Long, so a slice holds a few hundred tasks, and marked, so a task's text differs from its neighbours'.
    QString title() {
        const QString word = words.at(pick(words.size()));
        return word + QString(" #%1# ").arg(++serial) + QString(120, word.at(1));
    }
    std::optional<QString> note() { return pick(3) == 0 ? std::optional<QString>("a NOTE") : std::nullopt; }

    TaskSection anySection() { return allTaskSections[std::size_t(pick(3))]; }
    std::optional<QUuid> anyTask() {
        const IdList& ids = tasks.ids(anySection());
        return ids.isEmpty() ? std::nullopt : std::optional(ids.at(pick(ids.size())));
    }

    void changeAtRandom() {
        if (pick(4) == 0)
            tasks.recordUndoStep({});
        const TaskSection section = anySection();
        switch (pick(6)) {
        case 0:
            tasks.insert({QUuid::createUuid(), title(), note()}, section,
                         pick(tasks.ids(section).size() + 1));
            break;
        case 1:
            if (const auto id = anyTask())
                tasks.remove(*id);
            break;
        case 2:
            if (const auto id = anyTask())
                tasks.edit({*id, title(), note()});
            break;
        case 3:
            if (const auto id = anyTask())
                tasks.move(*id, section,
                           pick(tasks.ids(section).size() - (tasks.section(*id) == section) + 1));
            break;
        case 4:
            tasks.undo({});
            break;
        case 5:
            tasks.redo({});
            break;
        }
    }

    void expectEveryTaskFoundInPlace() {
        for (TaskSection section : allTaskSections) {
            const IdList& ids = tasks.ids(section);
            for (qsizetype i = 0; i < ids.size(); ++i) {
                const SessionItem& item = *tasks.itemsByID().find(ids.at(i));
                const QString mark = item.title.section(' ', 1, 1);
                ASSERT_TRUE(index.contains(section, i, TaskSearchIndex::query(mark))) << mark.toStdString();
                if (i + 1 < ids.size()) {
                    const QString next = tasks.itemsByID().find(ids.at(i + 1))->title.section(' ', 1, 1);
                    ASSERT_FALSE(index.contains(section, i, TaskSearchIndex::query(next)))
                        << next.toStdString();
                }
                for (const QString& query : queries) {
                    const QString folded = TextRules::searchFolded(query);
                    ASSERT_EQ(index.contains(section, i, TaskSearchIndex::query(folded)),
                              TextRules::searchKeyContains(TextRules::searchKey(item.editorText()), folded))
                        << item.title.toStdString() << " / " << query.toStdString();
                }
            }
        }
    }

    const QStringList words = {"alpha", QString::fromUtf8("\u00c9t\u00e9"), "BETA",
                               QString::fromUtf8("Stra\u00dfe")};
    const QStringList queries = {"ALPHA", QString::fromUtf8("\u00e9T\u00c9"), "strasse", "a note", "#1"};
    std::mt19937 random{5};
    int serial = 0;
    ChangeNotices notices;
    TaskList tasks{notices};
    TaskSearchIndex index{tasks};
};

TEST_F(TaskSearchIndexTest, PreparesNothingUntilKeptAndALongListInSeveralSlices) {
    EXPECT_FALSE(index.prepareSlice());
    index.keep();
    int slices = 1;
    while (index.prepareSlice())
        ++slices;
    EXPECT_GE(slices, 3);
    expectEveryTaskFoundInPlace();
}

TEST_F(TaskSearchIndexTest, TextsFollowEveryChangeWhilePartlyPreparedAndOnceComplete) {
    for (int round = 0; round < 16; ++round) {
        index.keep();
        for (int step = 0; step < 40; ++step) {
            if (round % 5 == 4 && step == 20)
                load(2000);
            else if (pick(3) == 0)
                index.prepareSlice();
            else
                changeAtRandom();
        }
        index.prepareAll();
        expectEveryTaskFoundInPlace();
        if (HasFatalFailure())
            return;
        // Every other round begins afresh; the others go on changing a list prepared in full.
        if (round % 2 == 0)
            index.drop();
    }
}

// Each edit leaves its old text behind; once most of the room is such, the texts left are moved together.
TEST_F(TaskSearchIndexTest, TextsStayInPlaceWhenTheRoomOfEditedOnesIsGivenBack) {
    index.keep();
    index.prepareAll();
    for (int pass = 0; pass < 3; ++pass) {
        for (TaskSection section : allTaskSections) {
            for (const QUuid& id : tasks.ids(section).toList())
                tasks.edit({id, title(), note()});
        }
    }
    expectEveryTaskFoundInPlace();
}

} // namespace
