#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>

// A block of memory the X server maps too, so that pictures put into windows are copied once into it instead
// of through the socket. Used as a ring: a put takes the next free bytes, and when they run out the server is
// waited for, so that nothing it has yet to read is written over.
class SharedPixels {
public:
    // Attaches to the server on `c`; when it cannot share memory with us (a remote display, no MIT-SHM 1.2),
    // the block is not ready and puts go through the socket.
    SharedPixels(xcb_connection_t* c, size_t bytes);
    ~SharedPixels();
    SharedPixels(const SharedPixels&) = delete;
    SharedPixels& operator=(const SharedPixels&) = delete;

    bool isReady() const { return m_data != nullptr; }
    size_t capacity() const { return m_bytes; }
    uint32_t segment() const { return m_segment; }
    // Room for `bytes` (at most the capacity) and its offset in the segment.
    uint8_t* take(size_t bytes, uint32_t* offset);

private:
    xcb_connection_t* m_connection;
    size_t m_bytes = 0;
    size_t m_used = 0;
    uint8_t* m_data = nullptr;
    uint32_t m_segment = 0;
};
