/*
 * Tests TaskSearchIndex against the TextRules search it must agree with. The fixture fills a
 * TaskList from a fixed-seed generator, so every run draws the same tasks and changes. After
 * `keep` the index prepares its texts slice by slice; `prepareAll` finishes the job and `drop`
 * discards it. Inserts, removals, edits, moves, undo and redo may come while it is partly or fully
 * prepared. `expectEveryTaskFoundInPlace` checks each position against its own task's mark, the
 * next task's mark and a fixed set of queries judged by `searchKeyContains`.
 */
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

    // Returns a value from 0 to `count - 1`, so `count` must be positive.
    qsizetype pick(qsizetype count) { return qsizetype(random() % quint64(count)); }

    // Long, so a slice holds a few hundred tasks, and marked, so a task's text differs from its neighbours'.
    QString title() {
        const QString word = words.at(pick(words.size()));
        // `serial` makes the `#n#` mark unique to each title, and the mark is the second
        // space-separated piece that the checks extract. The 120 copies of the word's second
        // character make each title long.
        return word + QString(" #%1# ").arg(++serial) + QString(120, word.at(1));
    }
    std::optional<QString> note() { return pick(3) == 0 ? std::optional<QString>("a NOTE") : std::nullopt; }

    TaskSection anySection() { return allTaskSections[std::size_t(pick(3))]; }
    std::optional<QUuid> anyTask() {
        const IdList& ids = tasks.ids(anySection());
        return ids.isEmpty() ? std::nullopt : std::optional(ids.at(pick(ids.size())));
    }

    void changeAtRandom() {
        // One time in four a step boundary is recorded first, so the undo and redo below have
        // steps to act on.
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
                // The second space-separated piece is the mark, such as "#12#" from "alpha #12#
                // …".
                const QString mark = item.title.section(' ', 1, 1);
                ASSERT_TRUE(index.contains(section, i, TaskSearchIndex::query(mark))) << mark.toStdString();
                // The next task's mark must not match at `i`, which shows the text at `i` belongs
                // to this task and is not shifted by one.
                if (i + 1 < ids.size()) {
                    const QString next = tasks.itemsByID().find(ids.at(i + 1))->title.section(' ', 1, 1);
                    ASSERT_FALSE(index.contains(section, i, TaskSearchIndex::query(next)))
                        << next.toStdString();
                }
                for (const QString& query : queries) {
                    const QString folded = TextRules::searchFolded(query);
                    // Found or not, the index must answer each folded query as the rule does on
                    // the task's full editor text.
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
    // Members are built in declaration order, so the list uses the notices built before it and the
    // index watches the list built before it.
    ChangeNotices notices;
    TaskList tasks{notices};
    TaskSearchIndex index{tasks};
};

TEST_F(TaskSearchIndexTest, PreparesNothingUntilKeptAndALongListInSeveralSlices) {
    // Before `keep` there is nothing to prepare, so a slice reports false.
    EXPECT_FALSE(index.prepareSlice());
    index.keep();
    // `slices` counts every call, including the last one, which returns false; reaching 3 means
    // the list took more than one slice.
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
            // In rounds 4, 9 and 14, a fresh list of 2000 tasks replaces the current one halfway
            // through the round.
            if (round % 5 == 4 && step == 20)
                load(2000);
            else if (pick(3) == 0)
                index.prepareSlice();
            else
                changeAtRandom();
        }
        index.prepareAll();
        expectEveryTaskFoundInPlace();
        // A failed ASSERT returns only from the helper, so this check stops the rounds after the
        // first failure.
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
            // The id list is copied before the loop, so edits made during the loop don't change
            // what it walks over.
            for (const QUuid& id : tasks.ids(section).toList())
                tasks.edit({id, title(), note()});
        }
    }
    expectEveryTaskFoundInPlace();
}

// Whatever form a text is kept in, a query finds it exactly where the text rule finds it: letters whose case
// folds to ASCII or out of Latin-1, that fold to several, composed and decomposed, and beyond the basic
// plane.
TEST_F(TaskSearchIndexTest, FindsWhatTheTextRuleFindsWhateverTheCharacters) {
    const QStringList characters =
        QString::fromUtf8("a A k K s S e E i I z \u00e9 \u00c9 \u00ff \u0178 \u00b5 "
                          "\u039c \u03bc \u00df \u1e9e \u212a \u017f \u0130 \u0131 "
                          "\u03a3 \u03c3 \u03c2 \u2019 \u0301 \ufb01 \u0149 \U0001F600 "
                          "\U00010400 \U00010428")
            .split(' ');
    const auto text = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += pick(4) == 0 ? QString(" ") : characters.at(pick(characters.size()));
        return text;
    };
    DocumentService::VeskDocument document;
    // These short tasks are added first so that each chosen character or pair is always present,
    // whatever the random draws.
    for (const char* single : {"\u00b5", "\u00ff", "\u00df", "k\u212a", "\u2019e\u0301", "\U00010400"})
        document.inboxItems.append({QString::fromUtf8(single), std::nullopt});
    for (int i = 0; i < 300; ++i)
        document.inboxItems.append(
            {text(1 + int(pick(12))), pick(4) == 0 ? std::optional(text(4)) : std::nullopt});
    tasks.load(document);
    index.keep();
    index.prepareAll();
    const IdList& ids = tasks.ids(TaskSection::inbox);
    for (int round = 0; round < 300; ++round) {
        QString query = text(1 + int(pick(3)));
        // Half the queries are cut from an existing task's text and given a changed case, so most
        // of them should match; the other half are random and mostly miss.
        if (pick(2) == 0) {
            const QString whole = tasks.itemsByID().find(ids.at(pick(ids.size())))->editorText();
            const qsizetype start = pick(whole.size());
            // `start` lies below the size and the length is from 1 to `size - start`, so the slice
            // is never empty and never runs past the end.
            query = whole.mid(start, 1 + pick(whole.size() - start));
            query = pick(2) == 0 ? query.toUpper() : query.toLower();
        }
        const QString folded = TextRules::searchFolded(query);
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const SessionItem& item = *tasks.itemsByID().find(ids.at(i));
            ASSERT_EQ(index.contains(TaskSection::inbox, i, TaskSearchIndex::query(folded)),
                      TextRules::searchKeyContains(TextRules::searchKey(item.editorText()), folded))
                << item.editorText().toStdString() << " / " << query.toStdString();
        }
    }
}

} // namespace
