#include "core/session/ItemTable.h"

// Each bucket is a QHash that places its keys by the low bits of their hash, so the bucket is chosen by a
// mix of all the bits: taken from the low bits, every key of a bucket would share them and collide there.
std::size_t ItemTable::bucketOf(const QUuid& id) {
    static_assert(bucketCount == 256);
    return (quint64(qHash(id)) * 0x9E3779B97F4A7C15ull) >> 56;
}

const SessionItem* ItemTable::find(const QUuid& id) const {
    const QHash<QUuid, SessionItem>& bucket = m_buckets[bucketOf(id)];
    const auto found = bucket.constFind(id);
    return found == bucket.constEnd() ? nullptr : &found.value();
}

// The ids spread evenly but not exactly; an eighth more keeps the fuller buckets from growing once more.
void ItemTable::reserve(qsizetype count) {
    const qsizetype perBucket = (count + count / 8) / qsizetype(bucketCount) + 8;
    for (QHash<QUuid, SessionItem>& bucket : m_buckets)
        bucket.reserve(perBucket);
}

void ItemTable::insert(const SessionItem& item) {
    QHash<QUuid, SessionItem>& bucket = m_buckets[bucketOf(item.id)];
    const qsizetype before = bucket.size();
    bucket.insert(item.id, item);
    m_size += bucket.size() - before;
}

void ItemTable::remove(const QUuid& id) {
    QHash<QUuid, SessionItem>& bucket = m_buckets[bucketOf(id)];
    // Test before writing so that a bucket without the id stays shared.
    if (std::as_const(bucket).contains(id))
        m_size -= bucket.remove(id) ? 1 : 0;
}

bool ItemTable::operator==(const ItemTable& other) const {
    return m_size == other.m_size && m_buckets == other.m_buckets;
}

std::optional<QList<QUuid>> ItemTable::changedIDs(const ItemTable& earlier, qsizetype limit) const {
    QList<QUuid> changed;
    for (std::size_t b = 0; b < bucketCount; ++b) {
        const QHash<QUuid, SessionItem>& now = m_buckets[b];
        const QHash<QUuid, SessionItem>& before = earlier.m_buckets[b];
        if (now.isSharedWith(before))
            continue;
        for (auto item = now.cbegin(); item != now.cend(); ++item) {
            const auto old = before.constFind(item.key());
            if (old == before.cend() || old.value() != item.value())
                changed.append(item.key());
        }
        for (auto item = before.cbegin(); item != before.cend(); ++item) {
            if (!now.contains(item.key()))
                changed.append(item.key());
        }
        if (changed.size() > limit)
            return std::nullopt;
    }
    return changed;
}
