#include "core/session/ItemBucket.h"

#include <QHash>
#include <algorithm>

quint64 ItemBucket::hashOf(const QUuid& id) {
    return quint64(qHash(id)) * 0x9E3779B97F4A7C15ull;
}

// Bits the table's choice of bucket leaves alone, scaled to the slot count.
qsizetype ItemBucket::homeSlot(const QUuid& id) const {
    return qsizetype((quint64(quint32(hashOf(id) >> 24)) * quint64(m_slots.size())) >> 32);
}

qsizetype ItemBucket::slotOf(const QUuid& id) const {
    qsizetype slot = homeSlot(id);
    while (m_slots.at(slot) != emptySlot && m_items.at(m_slots.at(slot) - 1).id != id)
        slot = nextSlot(slot);
    return slot;
}

const SessionItem* ItemBucket::find(const QUuid& id) const {
    if (m_slots.isEmpty())
        return nullptr;
    const quint32 entry = m_slots.at(slotOf(id));
    return entry == emptySlot ? nullptr : &m_items.at(entry - 1);
}

void ItemBucket::placeAllIn(qsizetype slotCount) {
    m_slots = QList<quint32>(slotCount, emptySlot);
    for (qsizetype place = 0; place < m_items.size(); ++place)
        m_slots[slotOf(m_items.at(place).id)] = quint32(place + 1);
}

void ItemBucket::reserve(qsizetype count) {
    m_items.reserve(count);
    if (m_slots.size() < slotCountFor(count))
        placeAllIn(slotCountFor(count));
}

bool ItemBucket::insert(const SessionItem& item) {
    qsizetype slot = m_slots.isEmpty() ? 0 : slotOf(item.id);
    if (!m_slots.isEmpty() && m_slots.at(slot) != emptySlot) {
        m_items[m_slots.at(slot) - 1] = item;
        return false;
    }
    if (m_slots.size() < slotCountFor(m_items.size() + 1)) {
        placeAllIn(slotCountFor(std::max<qsizetype>(8, 2 * m_items.size())));
        slot = slotOf(item.id);
    }
    m_items.append(item);
    m_slots[slot] = quint32(m_items.size());
    return true;
}

// Entries after the freed slot that could not stay in their home slot move back into it, so that every
// entry can still be reached from its home slot without passing a free one.
void ItemBucket::vacate(qsizetype slot) {
    for (qsizetype next = nextSlot(slot); m_slots.at(next) != emptySlot; next = nextSlot(next)) {
        const qsizetype home = homeSlot(m_items.at(m_slots.at(next) - 1).id);
        const bool homeBetween = slot < next ? slot < home && home <= next : slot < home || home <= next;
        if (homeBetween)
            continue;
        m_slots[slot] = m_slots.at(next);
        slot = next;
    }
    m_slots[slot] = emptySlot;
}

// The last item takes the place of the one removed, so the items stay one after another.
bool ItemBucket::remove(const QUuid& id) {
    if (m_slots.isEmpty())
        return false;
    const qsizetype slot = slotOf(id);
    const quint32 entry = m_slots.at(slot);
    if (entry == emptySlot)
        return false;
    vacate(slot);
    const qsizetype place = entry - 1;
    const qsizetype last = m_items.size() - 1;
    if (place != last) {
        m_slots[slotOf(m_items.at(last).id)] = quint32(place + 1);
        m_items[place] = std::move(m_items[last]);
    }
    m_items.removeLast();
    return true;
}

bool ItemBucket::operator==(const ItemBucket& other) const {
    if (isSharedWith(other))
        return true;
    return size() == other.size() &&
           std::all_of(m_items.cbegin(), m_items.cend(), [&other](const SessionItem& item) {
               const SessionItem* found = other.find(item.id);
               return found && *found == item;
           });
}
