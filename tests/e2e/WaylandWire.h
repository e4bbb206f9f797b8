#pragma once

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

// Wayland's wire format, spoken by hand: no client library for the protocols the rig needs is installed.
// Words are in the host's byte order.
namespace Wire {
void putUint(QByteArray& args, quint32 value);
void putInt(QByteArray& args, qint32 value);
void putFixed(QByteArray& args, double value);
void putString(QByteArray& args, const QByteArray& text);
quint32 uintAt(const QByteArray& args, qsizetype offset);
QByteArray stringAt(const QByteArray& args, qsizetype offset);

// Sends `size` bytes over a Unix socket with `fd` beside them (none when negative); whether all of them went.
// Allocates nothing, so a child between fork and exec may use it.
bool sendWithFd(int socket, const void* bytes, size_t size, int fd);
// Receives one byte and the descriptor sent with it within `timeoutMs`; -1 when none came.
int receiveFd(int socket, int timeoutMs);

constexpr quint32 DisplayObject = 1;
constexpr quint16 DisplaySync = 0, DisplayGetRegistry = 1, RegistryBind = 0;
constexpr quint16 DisplayErrorEvent = 0, RegistryGlobalEvent = 0, CallbackDoneEvent = 0;
} // namespace Wire

struct WireEvent {
    quint32 object = 0;
    quint16 opcode = 0;
    QByteArray args;
};

// One client's connection to a compositor's socket. Not shared between threads.
class WaylandWire {
public:
    explicit WaylandWire(const QString& socketPath);
    // Over a socket connected already, which it then owns.
    explicit WaylandWire(int connectedSocket) : m_socket(connectedSocket) {}
    ~WaylandWire();
    WaylandWire(const WaylandWire&) = delete;
    WaylandWire& operator=(const WaylandWire&) = delete;

    bool connected() const { return m_socket >= 0; }
    int socket() const { return m_socket; }
    // What the compositor refused, when it did.
    QString error() const { return m_error; }

    // Object ids are given out in turn, as the server insists.
    quint32 newId() { return m_nextObject++; }
    bool send(quint32 object, quint16 opcode, const QByteArray& args, int passedFd = -1);
    // The next event, read within `timeoutMs` (0: only what has come already). A display error ends the wait.
    std::optional<WireEvent> next(int timeoutMs);
    // Waits until the compositor has handled every request sent so far, handing on the events that came meanwhile.
    bool roundTrip(const std::function<void(const WireEvent&)>& onEvent = {});

    // Lists the compositor's globals (once; those it adds later come with the events); binds one at `version`, 0
    // when it offers none or an older one.
    bool listGlobals();
    quint32 bind(const char* interface, quint32 version);
    // The version the compositor offers, 0 when none.
    quint32 offered(const char* interface) const { return m_globals.value(interface).second; }

private:
    int m_socket = -1;
    QByteArray m_pending; // read, not yet handed on
    quint32 m_nextObject = Wire::DisplayObject + 1;
    quint32 m_registry = 0;
    QHash<QByteArray, QPair<quint32, quint32>> m_globals; // interface -> its name and version
    QString m_error;
};
