/*
 * Speaks the Wayland protocol message by message, without a client library. The constructor starts
 * a thread on serve(), which binds the globals, fills a shared-memory buffer, asks for a toplevel
 * and then answers events until the pipe in m_wake is written. Callers follow it through the
 * atomics m_shown and m_gone, and through text guarded by m_mutex. The destructor wakes the
 * thread, joins it and only then closes the pipe.
 */
#include "ProbeWindow.h"

#include "E2eRig.h"
#include "WaylandWire.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

using namespace Wire;

namespace {

// Opcodes count from 0 within each interface, so equal values here do not clash: a message is told
// by its object and opcode together.
constexpr quint16 CreateSurface = 0, SurfaceAttach = 1, SurfaceDamage = 2, SurfaceCommit = 6, CreatePool = 0,
                  CreateBuffer = 0, GetXdgSurface = 2, Pong = 3, GetToplevel = 1, AckConfigure = 4, SetTitle = 2,
                  SetAppId = 3, SetMaxSize = 7, SetMinSize = 8, GetPointer = 0, GetKeyboard = 1;
// Events have a numbering of their own, apart from requests. The toplevel's configure is 0 as
// well, so handlers must compare the object too.
constexpr quint16 PingEvent = 0, ConfigureEvent = 0, CapabilitiesEvent = 0, ButtonEvent = 3, KeyEvent = 3;
constexpr quint32 SeatPointer = 1, SeatKeyboard = 2, FormatXrgb8888 = 1;

// Fits only messages made of integers and object ids; strings need putString, and a descriptor
// travels beside the arguments.
QByteArray words(std::initializer_list<quint32> values) {
    QByteArray args;
    for (const quint32 v : values) putUint(args, v);
    return args;
}

} // namespace

ProbeWindow::ProbeWindow(const QString& socketPath, const QString& appId, QSize size, quint32 color) {
    if (::pipe2(m_wake, O_CLOEXEC) != 0) {
        // No lock is needed yet, for the thread is not started.
        m_problem = QStringLiteral("no pipe");
        m_gone = true;
        return;
    }
    // Comes last, since serve() polls m_wake from its first round.
    m_thread = std::thread(&ProbeWindow::serve, this, socketPath, appId, size, color);
}

ProbeWindow::~ProbeWindow() {
    // One byte makes the read end ready, which ends a poll that has no timeout.
    if (m_wake[1] >= 0 && ::write(m_wake[1], "x", 1) < 0) {
        // The thread still ends when the compositor goes.
    }
    // The join comes before the closing, as the thread still polls the pipe. After a failed pipe
    // there is no thread to join.
    if (m_thread.joinable()) m_thread.join();
    for (const int fd : m_wake)
        if (fd >= 0) ::close(fd);
}

bool ProbeWindow::waitShown(int timeoutMs) {
    // m_gone only cuts the wait short; m_shown decides the answer and is never reset.
    return waitUntil([&] { return m_shown || m_gone; }, timeoutMs) && m_shown;
}

QByteArray ProbeWindow::input() const {
    std::lock_guard lock(m_mutex);
    return m_input;
}

QString ProbeWindow::problem() const {
    std::lock_guard lock(m_mutex);
    return m_problem;
}

// Runs on the serving thread. A line is added whole under the lock, so input() never returns half
// of one.
void ProbeWindow::record(const char* what, quint32 code, quint32 state) {
    std::lock_guard lock(m_mutex);
    m_input += QByteArray(what) + ' ' + QByteArray::number(code) + ' ' + QByteArray::number(state) + '\n';
}

void ProbeWindow::serve(QString socketPath, QString appId, QSize size, quint32 color) {
    WaylandWire w(socketPath);
    // The text is set before m_gone, so whoever sees the flag finds the reason in problem().
    const auto fail = [&](const QString& why) {
        std::lock_guard lock(m_mutex);
        m_problem = why + (w.error().isEmpty() ? QString() : QStringLiteral(": ") + w.error());
        m_gone = true;
    };
    if (!w.connected() || !w.listGlobals()) return fail(QStringLiteral("no connection to the compositor"));
    const quint32 compositor = w.bind("wl_compositor", 4), shm = w.bind("wl_shm", 1), base = w.bind("xdg_wm_base", 1),
                  seat = w.bind("wl_seat", 1);
    if (!compositor || !shm || !base || !seat) return fail(QStringLiteral("the compositor lacks a global"));

    // The picture: one colour, in a buffer the compositor reads from shared memory.
    const int width = size.width(), height = size.height(), bytes = width * height * 4;
    const int memory = ::memfd_create("probe", MFD_CLOEXEC);
    if (memory < 0 || ::ftruncate(memory, bytes) != 0) {
        if (memory >= 0) ::close(memory);
        return fail(QStringLiteral("no shared memory"));
    }
    // If the mapping fails, the buffer keeps the zeros of a new memfd and the window is black.
    if (void* pixels = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0); pixels != MAP_FAILED) {
        std::fill_n(static_cast<quint32*>(pixels), width * height, color);
        ::munmap(pixels, bytes);
    }
    const quint32 pool = w.newId(), buffer = w.newId();
    w.send(shm, CreatePool, words({pool, quint32(bytes)}), memory);
    ::close(memory);
    // Four bytes a pixel: a picture of 200 by 100 has rows of 800 bytes and takes 80000 in all.
    w.send(pool, CreateBuffer, words({buffer, 0, quint32(width), quint32(height), quint32(width * 4), FormatXrgb8888}));

    const quint32 surface = w.newId(), xdgSurface = w.newId(), toplevel = w.newId();
    w.send(compositor, CreateSurface, words({surface}));
    w.send(base, GetXdgSurface, words({xdgSurface, surface}));
    w.send(xdgSurface, GetToplevel, words({toplevel}));
    QByteArray name;
    putString(name, appId.toUtf8());
    w.send(toplevel, SetTitle, name);
    w.send(toplevel, SetAppId, name);
    // Its size only: the compositor places it, and cannot stretch it over other windows.
    w.send(toplevel, SetMinSize, words({quint32(width), quint32(height)}));
    w.send(toplevel, SetMaxSize, words({quint32(width), quint32(height)}));
    // This first commit must carry no buffer: xdg-shell answers it with a configure, and a picture
    // attached before that is a protocol error.
    w.send(surface, SurfaceCommit, {});

    // Zero is no valid object id, so it marks what is not created yet.
    quint32 pointer = 0, keyboard = 0, shownCallback = 0;
    bool drawn = false;
    const auto handle = [&](const WireEvent& e) {
        if (e.object == base && e.opcode == PingEvent) {
            w.send(base, Pong, words({uintAt(e.args, 0)}));
        } else if (e.object == xdgSurface && e.opcode == ConfigureEvent) {
            // The acknowledgement repeats the configure's serial and must precede the commit that
            // applies it.
            w.send(xdgSurface, AckConfigure, words({uintAt(e.args, 0)}));
            // One picture does for good, as the size is fixed; later configures need only the
            // acknowledgement and a commit.
            if (!drawn) {
                w.send(surface, SurfaceAttach, words({buffer, 0, 0}));
                w.send(surface, SurfaceDamage, words({0, 0, quint32(width), quint32(height)}));
                drawn = true;
            }
            w.send(surface, SurfaceCommit, {});
            // Requests are handled in order, so the answer to this sync proves that the commit
            // with the picture was taken.
            if (!shownCallback) {
                shownCallback = w.newId();
                w.send(DisplayObject, DisplaySync, words({shownCallback}));
            }
        } else if (shownCallback && e.object == shownCallback && e.opcode == CallbackDoneEvent) {
            m_shown = true;
        } else if (e.object == seat && e.opcode == CapabilitiesEvent) {
            const quint32 caps = uintAt(e.args, 0);
            // Capabilities can be announced again, and the check on the id keeps one pointer from
            // being asked for twice.
            if ((caps & SeatPointer) && !pointer) w.send(seat, GetPointer, words({pointer = w.newId()}));
            if ((caps & SeatKeyboard) && !keyboard) w.send(seat, GetKeyboard, words({keyboard = w.newId()}));
        } else if (pointer && e.object == pointer && e.opcode == ButtonEvent) {
            // Serial and time fill bytes 0 to 7, the code is at 8 and the state at 12. Pressing
            // the left button gives "button 272 1". Key events are laid out alike.
            record("button", uintAt(e.args, 8), uintAt(e.args, 12));
        } else if (keyboard && e.object == keyboard && e.opcode == KeyEvent) {
            record("key", uintAt(e.args, 8), uintAt(e.args, 12));
        }
    };

    for (;;) {
        pollfd ready[2] = {{w.socket(), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // After an interrupting signal both revents are still 0, so the round finds nothing to do
        // and polls again.
        if (::poll(ready, 2, -1) < 0 && errno != EINTR) return fail(QStringLiteral("poll failed"));
        if (ready[1].revents) return; // destroyed: the connection closes, and the window goes with it
        while (const std::optional<WireEvent> e = w.next(0)) handle(*e);
        if (!w.error().isEmpty()) return fail(QStringLiteral("the window was refused"));
    }
}
