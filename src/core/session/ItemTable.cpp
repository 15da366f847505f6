#include "core/session/ItemTable.h"

std::size_t ItemTable::bucketOf(const QUuid& id) {
    static_assert(bucketCount == 256);
    return ItemBucket::hashOf(id) >> 56;
}

const SessionItem* ItemTable::find(const QUuid& id) const {
    return m_buckets[bucketOf(id)].find(id);
}

// The ids spread evenly but not exactly; an eighth more keeps the fuller buckets from growing once more. The
// few buckets a short list fills grow as it goes.
void ItemTable::reserve(qsizetype count) {
    if (count < 4 * qsizetype(bucketCount))
        return;
    const qsizetype perBucket = (count + count / 8) / qsizetype(bucketCount) + 8;
    for (ItemBucket& bucket : m_buckets)
        bucket.reserve(perBucket);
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
        if (changed.size() > limit)
            return std::nullopt;
    }
    return changed;
}
