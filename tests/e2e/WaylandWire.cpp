/*
 * Speaks the Wayland wire protocol over a Unix stream socket: free functions pack and unpack
 * 32-bit words, and the class builds requests and events out of them. Requests go straight out
 * through send, while incoming bytes gather in m_pending until next can cut a whole message off
 * the front. The round trip and the registry calls rest on those two. listGlobals has to come
 * before bind, which looks in m_globals and addresses the registry object that listGlobals made.
 */
#include "WaylandWire.h"

#include <QFile>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

constexpr int RoundTripMs = 5000;

int connectTo(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name must be shorter than sun_path, so that at least one byte of the zeroed address is
    // left to end it.
    if (name.size() >= qsizetype(sizeof address.sun_path)) return -1;
    std::memcpy(address.sun_path, name.constData(), name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

} // namespace

namespace Wire {

void putUint(QByteArray& args, quint32 value) {
    args.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void putInt(QByteArray& args, qint32 value) {
    putUint(args, quint32(value));
}

// 24.8 fixed point.
void putFixed(QByteArray& args, double value) {
    // 1.5 goes out as 384; the cast drops whatever is finer than 1/256.
    putInt(args, qint32(value * 256.0));
}

// The length counts the ending zero but not the padding: "abc" gives length 4 and four bytes,
// "abcd" length 5 and eight bytes. The padding goes by the size of all of args, so args must hold
// whole words on entry.
void putString(QByteArray& args, const QByteArray& text) {
    putUint(args, quint32(text.size() + 1));
    args.append(text);
    args.append('\0');
    while (args.size() % 4) args.append('\0');
}

// A word that would run past the end reads as 0; next relies on this while m_pending is still
// shorter than a header.
quint32 uintAt(const QByteArray& args, qsizetype offset) {
    quint32 value = 0;
    if (offset + qsizetype(sizeof value) <= args.size()) std::memcpy(&value, args.constData() + offset, sizeof value);
    return value;
}

QByteArray stringAt(const QByteArray& args, qsizetype offset) {
    const quint32 length = uintAt(args, offset);
    return length > 0 ? args.mid(offset + 4, length - 1) : QByteArray();
}

} // namespace Wire

using namespace Wire;

// A failed connection leaves m_socket at -1, which makes send return false and next return
// nothing.
WaylandWire::WaylandWire(const QString& socketPath) : m_socket(connectTo(socketPath)) {}

WaylandWire::~WaylandWire() {
    if (m_socket >= 0) ::close(m_socket);
}

bool WaylandWire::send(quint32 object, quint16 opcode, const QByteArray& args, int passedFd) {
    if (m_socket < 0) return false;
    QByteArray message;
    putUint(message, object);
    // The upper half is the size of the whole message with its 8-byte header, the lower half the
    // opcode: 4 bytes of arguments and opcode 1 give 12 << 16 | 1, or 0x000c0001.
    putUint(message, quint32(8 + args.size()) << 16 | opcode);
    message += args;
    return sendWithFd(m_socket, message.constData(), size_t(message.size()), passedFd);
}

bool Wire::sendWithFd(int socket, const void* bytes, size_t size, int fd) {
    iovec data{const_cast<void*>(bytes), size};
    msghdr header{};
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (fd >= 0) {
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        cmsghdr* part = CMSG_FIRSTHDR(&header);
        part->cmsg_level = SOL_SOCKET;
        part->cmsg_type = SCM_RIGHTS;
        part->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(part), &fd, sizeof(int));
    }
    // With MSG_NOSIGNAL a closed peer makes the call fail instead of raising SIGPIPE, which would
    // end the process.
    return ::sendmsg(socket, &header, MSG_NOSIGNAL) == ssize_t(size);
}

int Wire::receiveFd(int socket, int timeoutMs) {
    char one = 0;
    iovec data{&one, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr header{};
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    int fd = -1;
    pollfd readable{socket, POLLIN, 0};
    // A descriptor needs at least one byte of ordinary data to travel with on a stream socket. On
    // a timeout or a closed peer, fd stays -1.
    if (::poll(&readable, 1, timeoutMs) > 0 && ::recvmsg(socket, &header, MSG_CMSG_CLOEXEC) == 1)
        if (const cmsghdr* part = CMSG_FIRSTHDR(&header); part && part->cmsg_type == SCM_RIGHTS)
            std::memcpy(&fd, CMSG_DATA(part), sizeof(int));
    return fd;
}

std::optional<WireEvent> WaylandWire::next(int timeoutMs) {
    if (m_socket < 0) return std::nullopt;
    // A fixed deadline, so that a message arriving in several pieces shares one timeout.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const quint32 size = uintAt(m_pending, 4) >> 16;
        if (m_pending.size() >= 8 && size >= 8 && m_pending.size() >= qsizetype(size)) {
            WireEvent event{uintAt(m_pending, 0), quint16(uintAt(m_pending, 4) & 0xffff), m_pending.mid(8, size - 8)};
            m_pending.remove(0, size);
            if (event.object == DisplayObject && event.opcode == DisplayErrorEvent) {
                // The text comes after two words, the object at fault and the error code.
                m_error = QString::fromUtf8(stringAt(event.args, 8));
                return std::nullopt;
            }
            // Globals the compositor adds later come as events too.
            if (m_registry && event.object == m_registry && event.opcode == RegistryGlobalEvent)
                m_globals.insert(stringAt(event.args, 4),
                                 {uintAt(event.args, 0), uintAt(event.args, 8 + ((uintAt(event.args, 4) + 3) & ~3u))});
            return event;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable{m_socket, POLLIN, 0};
        // A negative timeout would make poll wait without end, so a deadline already past counts
        // as 0.
        if (::poll(&readable, 1, int(qMax<qint64>(0, left.count()))) <= 0) return std::nullopt;
        // File descriptors sent along (keymaps) are not asked for, so the kernel closes them.
        char buffer[4096];
        const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (n <= 0) {
            m_error = QStringLiteral("the compositor closed the connection");
            return std::nullopt;
        }
        m_pending.append(buffer, n);
    }
}

// The compositor handles requests in order, so the callback's done event proves the earlier ones
// were handled. RoundTripMs limits the wait for each event, not the whole trip.
bool WaylandWire::roundTrip(const std::function<void(const WireEvent&)>& onEvent) {
    const quint32 callback = newId();
    QByteArray args;
    putUint(args, callback);
    if (!send(DisplayObject, DisplaySync, args)) return false;
    while (const std::optional<WireEvent> event = next(RoundTripMs)) {
        if (event->object == callback && event->opcode == CallbackDoneEvent) return true;
        if (onEvent) onEvent(*event);
    }
    return false;
}

bool WaylandWire::listGlobals() {
    if (m_registry) return true;
    // Set before the round trip, because next compares incoming events with m_registry to fill
    // m_globals.
    m_registry = newId();
    QByteArray args;
    putUint(args, m_registry);
    send(DisplayObject, DisplayGetRegistry, args);
    return roundTrip();
}

// The new object's type is not fixed by the protocol here, so interface and version go ahead of
// the id. An id returned does not mean the bind was accepted: a refusal comes later, as a display
// error out of next.
quint32 WaylandWire::bind(const char* interface, quint32 version) {
    const auto global = m_globals.constFind(interface);
    if (global == m_globals.cend() || global->second < version) return 0;
    const quint32 id = newId();
    QByteArray args;
    putUint(args, global->first);
    putString(args, interface);
    putUint(args, version);
    putUint(args, id);
    send(m_registry, RegistryBind, args);
    return id;
}
