#pragma once

#include "core/session/SessionItem.h"

#include <QList>

// Some of a table's tasks, one after another in no order, with an open-addressing index of their places by
// id: a task costs its item and a few bytes of index rather than a node of its own, and its id is kept
// once. Copies share the items and the index until one of them is written.
class ItemBucket {
public:
    // A mix of all the bits of the id's hash; the table picks a bucket by its top bits, the bucket a slot
    // by the bits below.
    static quint64 hashOf(const QUuid& id);

    const SessionItem* find(const QUuid& id) const;
    qsizetype size() const { return m_items.size(); }
    const QList<SessionItem>& items() const { return m_items; }

    // Room for `count` items, so that filling the bucket does not grow it step by step.
    void reserve(qsizetype count);
    // Adds the item or replaces the one with its id; true when it was added.
    bool insert(const SessionItem& item);
    // True when the id was there.
    bool remove(const QUuid& id);

    // Copies that nothing has written since they were taken hold the same items.
    bool isSharedWith(const ItemBucket& other) const { return m_items.isSharedWith(other.m_items); }
    bool operator==(const ItemBucket& other) const;

private:
    // A slot holds the place of an item plus one, or this when no item is placed there.
    static constexpr quint32 emptySlot = 0;
    // Slots for `count` items that keep a third of them free, so that probes stay short.
    static qsizetype slotCountFor(qsizetype count) { return count + count / 2 + 1; }

    qsizetype homeSlot(const QUuid& id) const;
    qsizetype nextSlot(qsizetype slot) const { return slot + 1 == m_slots.size() ? 0 : slot + 1; }
    // The slot that holds the id, or the free slot where looking for it ended.
    qsizetype slotOf(const QUuid& id) const;
    void placeAllIn(qsizetype slotCount);
    void vacate(qsizetype slot);

    QList<SessionItem> m_items;
    QList<quint32> m_slots;
};
