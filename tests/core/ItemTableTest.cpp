/*
 * Checks ItemTable against a QMap keyed by id through thousands of random inserts, removals,
 * copies and queries. Up to eight copies of the table are kept, each paired with a snapshot of the
 * model, and they are sometimes replaced. changedIDs against a copy is checked against
 * differingIDs, which derives the expected ids from the two models. The helpers compare one id or
 * every pooled id with ASSERT, so callers wrap them in ASSERT_NO_FATAL_FAILURE to stop at the
 * first mismatch.
 */
#include "core/session/ItemTable.h"

#include <QMap>
#include <gtest/gtest.h>
#include <random>

namespace {

using Model = QMap<QUuid, SessionItem>;

// The table holds the id's item as the model does, or neither holds it.
void expectSameItem(const ItemTable& table, const Model& model, const QUuid& id) {
    const SessionItem* found = table.find(id);
    const auto expected = model.constFind(id);
    ASSERT_EQ(found != nullptr, expected != model.cend());
    if (found) {
        ASSERT_EQ(*found, *expected);
    }
}

void expectSameItems(const ItemTable& table, const Model& model, const QList<QUuid>& pool) {
    ASSERT_EQ(table.size(), model.size());
    for (const QUuid& id : pool)
        ASSERT_NO_FATAL_FAILURE(expectSameItem(table, model, id));
}

// Collects ids whose item is new or changed in now, plus ids present only in before. The list is
// sorted so it can be compared with changedIDs after that result is sorted too, since its order is
// not checked.
QList<QUuid> differingIDs(const Model& now, const Model& before) {
    QList<QUuid> ids;
    for (auto item = now.cbegin(); item != now.cend(); ++item) {
        if (before.value(item.key(), {}) != item.value())
            ids.append(item.key());
    }
    for (auto item = before.cbegin(); item != before.cend(); ++item) {
        if (!now.contains(item.key()))
            ids.append(item.key());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Enough ids that buckets fill, grow and wrap their index around, and few enough that removed ids come back.
TEST(ItemTableTest, AgreesWithAPlainMapUnderRandomChangesAndCopies) {
    std::mt19937 random(20261217);
    QList<QUuid> pool;
    for (int i = 0; i < 3000; ++i)
        pool.append(QUuid::createUuid());

    ItemTable table;
    Model model;
    QList<std::pair<ItemTable, Model>> copies;
    for (int step = 0; step < 20000; ++step) {
        const QUuid id = pool.at(random() % pool.size());
        switch (random() % 8) {
        case 0:
        case 1:
        case 2: {
            // Titles take only four values and notes take two values or none, so reinserting an id
            // often stores an identical item. Such an insert must not show up in changedIDs,
            // because differingIDs leaves it out.
            const SessionItem item{id, QString::number(random() % 4),
                                   random() % 3 ? std::nullopt
                                                : std::optional(QString::number(random() % 2))};
            table.insert(item);
            model.insert(id, item);
            break;
        }
        case 3:
        case 4:
            table.remove(id);
            model.remove(id);
            break;
        case 5:
            if (copies.size() < 8)
                copies.append({table, model});
            else
                copies[random() % copies.size()] = {table, model};
            break;
        case 6:
            if (!copies.isEmpty()) {
                const auto& [earlier, earlierModel] = copies.at(random() % copies.size());
                const QList<QUuid> expected = differingIDs(model, earlierModel);
                // The limit ranges from 0 to 63. changedIDs must give nullopt when more ids differ
                // than the limit and the exact set otherwise. For example, limit 0 against an
                // unchanged copy gives an empty list, not nullopt.
                const qsizetype limit = random() % 64;
                std::optional<QList<QUuid>> changed = table.changedIDs(earlier, limit);
                ASSERT_EQ(changed.has_value(), expected.size() <= limit) << "step " << step;
                if (changed) {
                    std::sort(changed->begin(), changed->end());
                    ASSERT_EQ(*changed, expected) << "step " << step;
                }
                // Equality with an earlier copy must hold exactly when no id differs.
                ASSERT_EQ(table == earlier, expected.isEmpty()) << "step " << step;
            }
            break;
        case 7:
            ASSERT_NO_FATAL_FAILURE(expectSameItem(table, model, id)) << "step " << step;
            break;
        }
        // The sweep over all 3000 ids runs at step 0 and then every 2000 steps; between sweeps,
        // case 7 checks one id.
        if (step % 2000 == 0) {
            ASSERT_NO_FATAL_FAILURE(expectSameItems(table, model, pool)) << "step " << step;
        }
    }
    ASSERT_NO_FATAL_FAILURE(expectSameItems(table, model, pool));
    // Each kept copy must still match its snapshot after every later change to the table it came
    // from.
    for (const auto& [copy, copyModel] : copies)
        ASSERT_NO_FATAL_FAILURE(expectSameItems(copy, copyModel, pool));
}

} // namespace
