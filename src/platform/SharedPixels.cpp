#include "SharedPixels.h"

#include <xcb/shm.h>

#include <cstdlib>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

SharedPixels::SharedPixels(xcb_connection_t* c, size_t bytes, Use use) : m_connection(c) {
    if (!c) return;
    // Descriptors pass only over a local socket; xcb closes a connection that fails to send one.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(xcb_get_file_descriptor(c), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.ss_family != AF_UNIX)
        return;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
    if (!ext || !ext->present) return;
    xcb_shm_query_version_reply_t* version = xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
    const bool passesFds =
        version && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2));
    free(version);
    if (!passesFds) return;

    const int fd = memfd_create("tarvel-pixels", MFD_CLOEXEC);
    if (fd < 0) return;
    if (ftruncate(fd, off_t(bytes)) != 0) {
        close(fd);
        return;
    }
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return;
    }
    // Only a block it reads from is mapped read-only by the server; xcb closes the descriptor once it is sent.
    m_segment = xcb_generate_id(c);
    const uint8_t readOnly = use == Use::Puts;
    if (xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_fd_checked(c, m_segment, fd, readOnly))) {
        free(error);
        munmap(data, bytes);
        return;
    }
    m_data = static_cast<uint8_t*>(data);
    m_bytes = bytes;
    m_room = RingRoom(bytes);
}

SharedPixels::~SharedPixels() {
    // The server lets the segment go with the connection; the connection may be gone already.
    if (m_data) munmap(m_data, m_bytes);
}

uint8_t* SharedPixels::take(size_t bytes, uint32_t* offset) {
    if (!m_data) return nullptr;
    // A round trip: the server has carried out every put sent before it.
    const size_t at = m_room.take(
        bytes, [this] { free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); });
    if (at == RingRoom::None) return nullptr;
    *offset = uint32_t(at);
    return m_data + at;
}
