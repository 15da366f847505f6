/*
 * Keeps the ids in chunks of at most 128 and finds an index by walking the chunk table from the
 * start, so a lookup costs one step per chunk and a change copies at most one chunk. An insert
 * splits a chunk that grows past the limit into two halves, and a removal drops any chunk it
 * leaves empty. m_size is kept beside the chunks and is updated by every change.
 */
#include "core/session/IdList.h"

#include <utility>

namespace {
// Small enough that copying a chunk on write is cheap, large enough that the chunk table stays short.
constexpr qsizetype maximumChunkSize = 128;
} // namespace

IdList::const_iterator& IdList::const_iterator::operator++() {
    // Stepping past a chunk's last id moves to offset 0 of the next chunk, so the final step lands
    // on end(). This needs every chunk to hold at least one id.
    if (++m_offset == (*m_chunks)[m_chunk].size()) {
        ++m_chunk;
        m_offset = 0;
    }
    return *this;
}

IdList::IdList(std::initializer_list<QUuid> ids) {
    for (const QUuid& id : ids)
        append(id);
}

IdList IdList::fromList(const QList<QUuid>& ids) {
    IdList list;
    // For example, 300 ids make chunks of 128, 128 and 44.
    for (qsizetype start = 0; start < ids.size(); start += maximumChunkSize)
        list.m_chunks.append(ids.mid(start, maximumChunkSize));
    list.m_size = ids.size();
    return list;
}

QList<QUuid> IdList::toList() const {
    QList<QUuid> ids;
    ids.reserve(m_size);
    for (const QList<QUuid>& chunk : m_chunks)
        ids.append(chunk);
    return ids;
}

QUuid IdList::at(qsizetype index) const {
    Q_ASSERT(index >= 0 && index < m_size);
    const Position position = locate(index);
    return m_chunks.at(position.chunk).at(position.offset);
}

qsizetype IdList::indexOf(const QUuid& id) const {
    qsizetype base = 0;
    for (const QList<QUuid>& chunk : m_chunks) {
        if (const qsizetype offset = chunk.indexOf(id); offset >= 0)
            return base + offset;
        base += chunk.size();
    }
    return -1;
}

void IdList::insert(qsizetype index, const QUuid& id) {
    Q_ASSERT(index >= 0 && index <= m_size);
    if (m_chunks.isEmpty()) {
        m_chunks.append(QList<QUuid>{id});
    } else {
        // An index at the end lands at the end of the last chunk.
        const Position position =
            index == m_size ? Position{m_chunks.size() - 1, m_chunks.constLast().size()} : locate(index);
        // An index on a chunk boundary lands at the front of the later chunk: index 128 of two
        // full chunks goes to chunk 1, offset 0, which then holds 129 ids and splits.
        m_chunks[position.chunk].insert(position.offset, id);
        splitIfLarge(position.chunk);
    }
    ++m_size;
}

void IdList::replace(qsizetype index, const QUuid& id) {
    Q_ASSERT(index >= 0 && index < m_size);
    const Position position = locate(index);
    m_chunks[position.chunk][position.offset] = id;
}

void IdList::removeAll(const QUuid& id) {
    // The walk runs backwards so that removing an emptied chunk does not shift the chunks still to
    // visit.
    for (qsizetype chunk = m_chunks.size() - 1; chunk >= 0; --chunk) {
        // Only chunks that hold the id are written, so the others stay shared.
        if (!std::as_const(m_chunks).at(chunk).contains(id))
            continue;
        m_size -= m_chunks[chunk].removeAll(id);
        if (m_chunks.at(chunk).isEmpty())
            m_chunks.removeAt(chunk);
    }
}

bool IdList::operator==(const IdList& other) const {
    // Sizes are checked first so that std::equal never reads past the shorter list; chunk
    // boundaries may differ between the two and do not matter.
    if (m_size != other.m_size)
        return false;
    return std::equal(begin(), end(), other.begin());
}

IdList::Position IdList::locate(qsizetype index) const {
    qsizetype chunk = 0;
    // The loop subtracts chunk sizes until the index falls inside one chunk; insert handles an
    // index equal to m_size itself, so it never reaches here.
    while (index >= m_chunks.at(chunk).size()) {
        index -= m_chunks.at(chunk).size();
        ++chunk;
    }
    return {chunk, index};
}

void IdList::splitIfLarge(qsizetype chunk) {
    const QList<QUuid>& full = m_chunks.at(chunk);
    if (full.size() <= maximumChunkSize)
        return;
    // A chunk of 129 ids keeps 64 and passes 65 to a new chunk placed right after it.
    const qsizetype half = full.size() / 2;
    QList<QUuid> upper = full.mid(half);
    m_chunks[chunk].resize(half);
    m_chunks.insert(chunk + 1, std::move(upper));
}
