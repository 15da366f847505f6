#pragma once

#include <QList>
#include <QUuid>

// An ordered list of task ids that shares storage between copies chunk by chunk. The file text and the
// lists last saved keep copies; a change then duplicates one small chunk, not the list.
class IdList {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QUuid;
        using difference_type = std::ptrdiff_t;
        using pointer = const QUuid*;
        using reference = const QUuid&;

        const_iterator() = default;
        const QUuid& operator*() const { return (*m_chunks)[m_chunk][m_offset]; }
        const_iterator& operator++();
        const_iterator operator++(int) {
            const_iterator previous = *this;
            ++*this;
            return previous;
        }
        bool operator==(const const_iterator& other) const {
            return m_chunk == other.m_chunk && m_offset == other.m_offset;
        }

    private:
        friend class IdList;
        const_iterator(const QList<QList<QUuid>>* chunks, qsizetype chunk)
            : m_chunks(chunks), m_chunk(chunk) {}
        const QList<QList<QUuid>>* m_chunks = nullptr;
        qsizetype m_chunk = 0;
        qsizetype m_offset = 0;
    };

    IdList() = default;
    IdList(std::initializer_list<QUuid> ids);
    static IdList fromList(const QList<QUuid>& ids);
    QList<QUuid> toList() const;

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    QUuid at(qsizetype index) const;
    QUuid first() const { return at(0); }
    // The index of the first occurrence, or -1.
    qsizetype indexOf(const QUuid& id) const;
    bool contains(const QUuid& id) const { return indexOf(id) >= 0; }

    // Inserts before `index`, which must lie in 0...size().
    void insert(qsizetype index, const QUuid& id);
    void append(const QUuid& id) { insert(m_size, id); }
    void prepend(const QUuid& id) { insert(0, id); }
    void replace(qsizetype index, const QUuid& id);
    void removeAll(const QUuid& id);

    const_iterator begin() const { return const_iterator(&m_chunks, 0); }
    const_iterator end() const { return const_iterator(&m_chunks, m_chunks.size()); }

    bool operator==(const IdList& other) const;

    // The storage in order; a chunk that no change has touched stays shared with the copies it came from.
    const QList<QList<QUuid>>& chunks() const { return m_chunks; }

private:
    struct Position {
        qsizetype chunk;
        qsizetype offset;
    };
    Position locate(qsizetype index) const;
    void splitIfLarge(qsizetype chunk);

    QList<QList<QUuid>> m_chunks;
    qsizetype m_size = 0;
};
