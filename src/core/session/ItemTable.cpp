/*
 * Spreads the items over 256 buckets by the top bits of their mixed id hash, so a change writes
 * one bucket and leaves the others shared with earlier copies. The table's size is kept as the sum
 * of what the buckets' inserts added and their removes took away. changedIDs relies on that
 * sharing to skip untouched buckets.
 */
#include "core/session/ItemTable.h"

std::size_t ItemTable::bucketOf(const QUuid& id) {
    static_assert(bucketCount == 256);
    // The top 8 bits of the hash give a bucket from 0 to 255.
    return ItemBucket::hashOf(id) >> 56;
}

const SessionItem* ItemTable::find(const QUuid& id) const {
    return m_buckets[bucketOf(id)].find(id);
}

void ItemTable::reserveFor(std::initializer_list<QList<QUuid>> idLists) {
    std::array<qsizetype, bucketCount> counts{};
    for (const QList<QUuid>& ids : idLists) {
        for (const QUuid& id : ids)
            ++counts[bucketOf(id)];
    }
    // Counting first lets each bucket grow once; an id already present is counted again.
    for (std::size_t b = 0; b < bucketCount; ++b)
        m_buckets[b].reserve(m_buckets[b].size() + counts[b]);
}

void ItemTable::insert(const SessionItem& item) {
    m_size += m_buckets[bucketOf(item.id)].insert(item) ? 1 : 0;
}

void ItemTable::remove(const QUuid& id) {
    m_size -= m_buckets[bucketOf(id)].remove(id) ? 1 : 0;
}

bool ItemTable::operator==(const ItemTable& other) const {
    return m_size == other.m_size && m_buckets == other.m_buckets;
}

std::optional<QList<QUuid>> ItemTable::changedIDs(const ItemTable& earlier, qsizetype limit) const {
    QList<QUuid> changed;
    for (std::size_t b = 0; b < bucketCount; ++b) {
        const ItemBucket& now = m_buckets[b];
        const ItemBucket& before = earlier.m_buckets[b];
        if (now.isSharedWith(before))
            continue;
        for (const SessionItem& item : now.items()) {
            const SessionItem* old = before.find(item.id);
            if (!old || *old != item)
                changed.append(item.id);
        }
        for (const SessionItem& item : before.items()) {
            if (!now.find(item.id))
                changed.append(item.id);
        }
        // The limit is checked after each bucket, so it can be exceeded mid-bucket before nullopt
        // is returned.
        if (changed.size() > limit)
            return std::nullopt;
    }
    return changed;
}
