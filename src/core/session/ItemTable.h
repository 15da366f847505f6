#pragma once

#include "core/session/SessionItem.h"

#include <QHash>
#include <array>

// The tasks of a session by id, split into buckets that copies share until written. A snapshot of the
// table costs a bucket array; a change then duplicates one bucket, not every task.
class ItemTable {
public:
    const SessionItem* find(const QUuid& id) const;
    bool contains(const QUuid& id) const { return find(id) != nullptr; }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    void insert(const SessionItem& item);
    void remove(const QUuid& id);

    bool operator==(const ItemTable& other) const;

private:
    static constexpr std::size_t bucketCount = 256;
    static std::size_t bucketOf(const QUuid& id);

    std::array<QHash<QUuid, SessionItem>, bucketCount> m_buckets;
    qsizetype m_size = 0;
};
