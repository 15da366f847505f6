/*
 * Checks IdList against a plain QList<QUuid> used as a reference model, and checks that ItemTable
 * copies stay independent. The first test applies the same random inserts, removals and
 * replacements to both lists and snapshots both every 500 steps. At the end it compares contents,
 * iteration, indexOf for every pooled id, each snapshot, and a list rebuilt with fromList. The
 * second test changes a table after copying it and checks that the copy keeps the items it had.
 */
#include "core/session/IdList.h"

#include "core/session/ItemTable.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Random edits applied to the chunked list and to a plain list must agree, and a copy taken before the
// edits must not see them.
TEST(IdListTest, AgreesWithAPlainListUnderRandomEditsAndCopiesStayIndependent) {
    // A fixed seed makes a failure replay with the same sequence of edits.
    std::mt19937 random(20261216);
    QList<QUuid> pool;
    for (int i = 0; i < 400; ++i)
        pool.append(QUuid::createUuid());

    IdList list;
    QList<QUuid> model;
    QList<std::pair<IdList, QList<QUuid>>> copies;
    for (int step = 0; step < 4000; ++step) {
        // The 400 ids are reused, so inserts create duplicates and removeAll and indexOf meet ids
        // that occur several times or not at all.
        const QUuid id = pool.at(random() % pool.size());
        switch (random() % 4) {
        case 0:
        case 1: {
            // Cases 0 and 1 make inserts twice as likely as removals or replacements, so the list
            // grows; an index up to size covers appending at the end.
            const qsizetype index = random() % (model.size() + 1);
            list.insert(index, id);
            model.insert(index, id);
            break;
        }
        case 2:
            list.removeAll(id);
            model.removeAll(id);
            break;
        case 3:
            if (!model.isEmpty()) {
                const qsizetype index = random() % model.size();
                list.replace(index, id);
                model[index] = id;
            }
            break;
        }
        if (step % 500 == 0)
            copies.append({list, model});
        ASSERT_EQ(list.size(), model.size());
    }
    EXPECT_EQ(list.toList(), model);
    EXPECT_EQ(QList<QUuid>(list.begin(), list.end()), model);
    for (const QUuid& id : pool)
        ASSERT_EQ(list.indexOf(id), model.indexOf(id));
    for (const auto& [copy, expected] : copies)
        EXPECT_EQ(copy.toList(), expected);
    EXPECT_EQ(IdList::fromList(model), list);
}

TEST(ItemTableTest, CopiesKeepTheirOwnItems) {
    ItemTable table;
    const SessionItem a{QUuid::createUuid(), "a", std::nullopt};
    const SessionItem b{QUuid::createUuid(), "b", QString("note")};
    table.insert(a);
    const ItemTable before = table;
    table.insert(b);
    // Inserting an existing id replaces its item, so the size stays 2, and removing an unknown id
    // changes nothing.
    table.insert({a.id, "renamed", std::nullopt});
    table.remove(QUuid::createUuid());
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.find(a.id)->title, "renamed");
    EXPECT_EQ(before.size(), 1);
    EXPECT_EQ(before.find(a.id)->title, "a");
    EXPECT_FALSE(before.contains(b.id));
    table.remove(b.id);
    // Putting back a's original item makes the table equal to the copy again, so equality compares
    // contents.
    table.insert(a);
    EXPECT_EQ(table, before);
}

} // namespace
