#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>

// Where each put goes in a ring that the X server reads after the put's request is sent. What was taken since
// hold() belongs to requests still waiting to be sent, and is not written over until release(); anything else
// is free once the server has been waited for.
class RingRoom {
public:
    static constexpr size_t None = ~size_t(0);
    explicit RingRoom(size_t bytes = 0) : m_bytes(bytes), m_limit(bytes) {}

    // The offset of `bytes` of room (rounded up to a cache line), or None when there is no room but what is
    // held. Calls `waitForServer` when the server must first finish every request sent so far.
    template <class Wait> size_t take(size_t bytes, Wait&& waitForServer);
    void hold() {
        if (m_heldFrom != None) return;
        m_heldFrom = m_used;
        m_wrappedWhileHeld = false;
    }
    void release() { m_heldFrom = None; }

private:
    size_t m_bytes;
    size_t m_used = 0;
    size_t m_limit;           // the end of the room since the server was last waited for
    size_t m_heldFrom = None; // where the held part begins
    bool m_wrappedWhileHeld = false;
};

template <class Wait> size_t RingRoom::take(size_t bytes, Wait&& waitForServer) {
    bytes = (bytes + 63) & ~size_t(63);
    if (bytes > m_bytes) return None;
    if (m_used + bytes > m_limit) {
        // Wrapped once while holding, the held part runs from where it began to the end and on from the start.
        if (m_heldFrom != None && m_wrappedWhileHeld) return None;
        waitForServer();
        if (m_heldFrom == None) {
            m_used = 0;
            m_limit = m_bytes;
        } else if (m_used + bytes <= m_bytes) {
            m_limit = m_bytes;
        } else if (bytes <= m_heldFrom) {
            m_used = 0;
            m_limit = m_heldFrom;
            m_wrappedWhileHeld = true;
        } else {
            return None;
        }
    }
    const size_t offset = m_used;
    m_used += bytes;
    return offset;
}

// A block of memory the X server maps too, so that pictures put into windows, or read off the screen, are copied
// once through it instead of through the socket.
class SharedPixels {
public:
    // Attaches to the server on `c`; when it cannot share memory with us (a remote display, no MIT-SHM 1.2),
    // the block is not ready and pictures go through the socket. For puts the server only reads the block;
    // for reads it writes there what it reads off the screen.
    enum class Use { Puts, Reads };
    SharedPixels(xcb_connection_t* c, size_t bytes, Use use = Use::Puts);
    ~SharedPixels();
    SharedPixels(const SharedPixels&) = delete;
    SharedPixels& operator=(const SharedPixels&) = delete;

    bool isReady() const { return m_data != nullptr; }
    size_t capacity() const { return m_bytes; }
    uint32_t segment() const { return m_segment; }
    // Room for `bytes` (at most the capacity) and its offset in the segment; null when the only room left is
    // what was taken since hold().
    uint8_t* take(size_t bytes, uint32_t* offset);
    void hold() { m_room.hold(); }
    // For reads: the block's bytes from `offset` on.
    const uint8_t* at(size_t offset) const { return m_data + offset; }
    void release() { m_room.release(); }

private:
    xcb_connection_t* m_connection;
    size_t m_bytes = 0;
    RingRoom m_room;
    uint8_t* m_data = nullptr;
    uint32_t m_segment = 0;
};
