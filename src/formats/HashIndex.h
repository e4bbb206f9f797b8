#pragma once

#include <QVector>

#include <utility>

// A hash table of positions in someone else's list: the owner hashes what it looks for and says whether a
// position matches, so the table holds only numbers. Open addressing with linear probing; a look-up costs the
// same however long the list grows.
class HashIndex {
public:
    void clear() {
        m_slots.clear();
        m_used = 0;
    }

    void insert(quint32 hash, qint32 position) {
        if (2 * (m_used + 1) > m_slots.size()) grow();
        qsizetype i = hash & (m_slots.size() - 1);
        while (m_slots[i].position >= 0) i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = Slot{hash, position};
        ++m_used;
    }

    // A position inserted with `hash` for which `matches(position)` holds, or -1. The owner inserts no two
    // positions that match the same thing.
    template <class Matches> qint32 find(quint32 hash, Matches matches) const {
        if (m_slots.isEmpty()) return -1;
        for (qsizetype i = hash & (m_slots.size() - 1); m_slots[i].position >= 0; i = (i + 1) & (m_slots.size() - 1))
            if (m_slots[i].hash == hash && matches(m_slots[i].position)) return m_slots[i].position;
        return -1;
    }

    // find() and, when it finds nothing, insert() of `position`, in one pass over the table; returns the
    // position found or the one inserted.
    template <class Matches> qint32 findOrInsert(quint32 hash, qint32 position, Matches matches) {
        if (2 * (m_used + 1) > m_slots.size()) grow();
        qsizetype i = hash & (m_slots.size() - 1);
        for (; m_slots[i].position >= 0; i = (i + 1) & (m_slots.size() - 1))
            if (m_slots[i].hash == hash && matches(m_slots[i].position)) return m_slots[i].position;
        m_slots[i] = Slot{hash, position};
        ++m_used;
        return position;
    }

private:
    struct Slot {
        quint32 hash = 0;
        qint32 position = -1; // -1: free
    };

    void grow() {
        const QVector<Slot> old = std::move(m_slots);
        m_slots = QVector<Slot>(old.isEmpty() ? InitialSize : old.size() * 2);
        m_used = 0;
        for (const Slot& s : old)
            if (s.position >= 0) insert(s.hash, s.position);
    }

    static constexpr qsizetype InitialSize = 16; // a power of two, as every size is
    QVector<Slot> m_slots;
    qsizetype m_used = 0;
};
