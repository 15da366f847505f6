#pragma once

#include "core/session/ItemBucket.h"

#include <array>
#include <optional>

// The tasks of a session by id, split into buckets that copies share until written. A copy of the
// table, such as the one the file text keeps, costs a bucket array; a change then duplicates one bucket, not
// every task. A found item stays where it is until the table is next changed.
class ItemTable {
public:
    const SessionItem* find(const QUuid& id) const;
    bool contains(const QUuid& id) const { return find(id) != nullptr; }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    // Room for the tasks of these ids, so that filling a new table makes each bucket once at its size.
    void reserveFor(std::initializer_list<QList<QUuid>> idLists);
    void insert(const SessionItem& item);
    void remove(const QUuid& id);

    bool operator==(const ItemTable& other) const;

    // The ids whose task differs from `earlier`'s, added and removed ones included; none when there are
    // more than `limit`. Buckets still shared with `earlier` are skipped, so a copy taken a few changes
    // ago is compared in the time of a few buckets.
    std::optional<QList<QUuid>> changedIDs(const ItemTable& earlier, qsizetype limit) const;

private:
    static constexpr std::size_t bucketCount = 256;
    static std::size_t bucketOf(const QUuid& id);

    std::array<ItemBucket, bucketCount> m_buckets;
    qsizetype m_size = 0;
};
