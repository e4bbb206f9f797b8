/*
 * Draws one widget's picture over the outputs through layer-shell surfaces and hands the
 * compositor's input back as Qt events. connect() gathers the globals, attach() names the window,
 * and its show and hide events make and drop the surfaces. Pixels go from put() and clear() into
 * each output's picture, are noted in its changed region, and reach a shared-memory buffer in
 * commitOutput(). Other windows of the program appear through holes cut in the buffers and in the
 * input region. Listeners hold raw pointers to the overlay, outputs and buffers, so their
 * addresses must not change.
 */
#include "WaylandOverlay.h"

#include "BufferDamage.h"
#include "WaylandKeys.h"
// The protocol names an argument "namespace", which C++ keeps for itself.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <map>
#include <vector>

namespace {

// How long the keyboard may be away before the window counts as inactive; see keyboardFocus().
constexpr int FocusLossMs = 100;
constexpr size_t MaxBuffers = 2; // for each output

// One buffer's shared memory, as wl_shm takes it.
struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    uchar* data = nullptr;
    size_t bytes = 0;
    QSize size;
    // Bytes from one row to the next. A screen capture dictates it, and it may then be more than
    // width * 4.
    int rowBytes = 0;
    bool busy = false; // the compositor reads it until it gives it back
    // Set for the frame buffers of an output, so that a release can restart its waiting frame;
    // cursor and capture buffers leave it null.
    WaylandOverlay::Output* owner = nullptr;

    ShmBuffer() = default;
    // The destructor gives back the buffer and the mapping, so a copy would give them back twice.
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;
    ~ShmBuffer() {
        if (buffer) wl_buffer_destroy(buffer);
        if (data) munmap(data, bytes);
    }
    int stride() const { return rowBytes; }
};

// Premultiplied ARGB32 in the machine's order is what wl_shm calls ARGB8888.
std::unique_ptr<ShmBuffer> makeBuffer(wl_shm* shm, QSize size, quint32 format = WL_SHM_FORMAT_ARGB8888,
                                      int stride = 0) {
    auto b = std::make_unique<ShmBuffer>();
    b->size = size;
    // Without a given stride the rows are packed: 1920 x 1080 makes 7680 bytes a row and 8294400
    // in all.
    b->rowBytes = stride > 0 ? stride : size.width() * 4;
    b->bytes = size_t(b->stride()) * size_t(size.height());
    const int fd = memfd_create("tarvel-frame", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, off_t(b->bytes)) != 0) {
        close(fd);
        return nullptr;
    }
    void* mem = mmap(nullptr, b->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mem == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    // Set only once the mapping has succeeded, so the destructor never unmaps MAP_FAILED on the
    // early returns above.
    b->data = static_cast<uchar*>(mem);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(b->bytes));
    b->buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), b->stride(), format);
    // The buffer keeps the pool's memory alive on the compositor's side, and the mapping here
    // outlives the descriptor, so both the pool and the descriptor can go at once.
    wl_shm_pool_destroy(pool);
    close(fd);
    return b;
}

// Copies the same coordinates from image to buffer, clipped to both. The image must have four
// bytes a pixel, as no format is converted here. QRect's bottom() is the last row inside, hence
// the <=; an empty intersection ends before it starts and copies nothing.
void copyInto(ShmBuffer& to, const QImage& from, const QRegion& area) {
    for (const QRect& r : area) {
        const QRect c = r.intersected(from.rect()).intersected(QRect(QPoint(0, 0), to.size));
        for (int y = c.top(); y <= c.bottom(); ++y)
            std::memcpy(to.data + qsizetype(y) * to.stride() + c.left() * 4, from.constScanLine(y) + c.left() * 4,
                        size_t(c.width()) * 4);
    }
}

// Zero bytes are fully transparent in premultiplied ARGB, so what lies below the overlay shows
// there.
void clearIn(ShmBuffer& b, const QRegion& area) {
    for (const QRect& r : area) {
        const QRect c = r.intersected(QRect(QPoint(0, 0), b.size));
        for (int y = c.top(); y <= c.bottom(); ++y)
            std::memset(b.data + qsizetype(y) * b.stride() + c.left() * 4, 0, size_t(c.width()) * 4);
    }
}

// A button without a Qt counterpart here gives NoButton, which pointerButton() drops before it
// touches any state.
Qt::MouseButton qtButton(quint32 button) {
    switch (button) {
    case BTN_LEFT: return Qt::LeftButton;
    case BTN_RIGHT: return Qt::RightButton;
    case BTN_MIDDLE: return Qt::MiddleButton;
    case BTN_SIDE: return Qt::BackButton;
    case BTN_EXTRA: return Qt::ForwardButton;
    default: return Qt::NoButton;
    }
}

// Names as X cursor themes use them. A shape not listed gets the plain arrow, and updateCursor()
// falls back to the same arrow when the theme lacks the name given here.
const char* cursorName(Qt::CursorShape shape) {
    switch (shape) {
    case Qt::WaitCursor: return "watch";
    case Qt::BusyCursor: return "left_ptr_watch";
    case Qt::PointingHandCursor: return "hand2";
    case Qt::CrossCursor: return "crosshair";
    case Qt::SizeAllCursor: return "fleur";
    case Qt::IBeamCursor: return "xterm";
    case Qt::ForbiddenCursor: return "crossed_circle";
    default: return "left_ptr";
    }
}

} // namespace

// One output's layer surface and its buffers. It exists only while the window is shown; the pixels
// themselves stay in Output::picture, so a new surface can start from them.
struct WaylandOverlay::Surface {
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    // Set by the compositor's first configure. The protocol forbids attaching a buffer before
    // that, so commitOutput() leaves the surface alone until then.
    bool configured = false;
    std::vector<std::unique_ptr<ShmBuffer>> buffers;
    // Knows buffers by their index in the vector above, so the two must grow and be reset
    // together.
    BufferDamage damage;
    bool waiting = false;   // a frame waits for a buffer the compositor gives back
    bool inputStale = true; // the input region sent is not the one wanted
    // A press switched this surface to exclusive keyboard use; pointerLeft() switches it back.
    // Used only below layer-shell version 4.
    bool keyboardTaken = false;

    ~Surface() {
        buffers.clear();
        // The layer role goes before the wl_surface it was given to, as the protocol wants.
        if (layer) zwlr_layer_surface_v1_destroy(layer);
        if (surface) wl_surface_destroy(surface);
    }
};

struct WaylandOverlay::Output {
    WaylandOverlay* overlay = nullptr;
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr; // where the output lies in the compositor's layout
    // The registry's number for this output, the only thing globalRemove() is told when it goes.
    quint32 name = 0;
    QPoint pos;
    QSize mode;
    // The compositor has finished describing the output. No surface is made for it before that.
    bool done = false;
    // What the overlay shows on this output, kept while it hides; and where it changed since the last commit.
    QImage picture;
    QRegion changed;
    std::unique_ptr<Surface> surface;

    // The picture's size counts over the mode, because a scaled output is configured in points: a
    // 3840 x 2160 mode at scale 2 comes as 1920 x 1080. The mode serves until there is a picture.
    QRect rect() const { return QRect(pos, picture.isNull() ? mode : picture.size()); }
};

struct WaylandOverlay::Seat {
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    // The output whose surface the pointer is on, null when it is on none of them. It must be
    // cleared before that output or its surface goes.
    Output* pointerOutput = nullptr;
    QPoint pointerPos;
    // Serial of the latest enter; the compositor ignores a cursor set with an older one.
    quint32 enterSerial = 0;
    Qt::MouseButtons buttons;
    Qt::MouseButtons swallowed; // pressed to close a menu: their releases go nowhere
    // Follows the compositor's enter and leave at once, while `activated` follows a loss only
    // after focusLoss has run out.
    bool keyboardFocus = false;
    bool activated = false; // the window was told it is active
    QTimer focusLoss;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    int repeatRate = 25, repeatDelay = 600;
    QTimer repeat;
    quint32 repeatKey = 0;
    // What cursor was last set: a pixmap's cache key, or a negative number for a standard shape.
    qint64 cursorKey = 0;
    std::map<qint64, std::unique_ptr<ShmBuffer>> cursorBuffers;

    ~Seat() {
        cursorBuffers.clear();
        if (state) xkb_state_unref(state);
        if (keymap) xkb_keymap_unref(keymap);
        if (pointer) wl_pointer_destroy(pointer);
        if (keyboard) wl_keyboard_destroy(keyboard);
        if (seat) wl_seat_destroy(seat);
    }
};

struct WaylandOverlay::Globals {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    quint32 layerShellVersion = 0;
    zwlr_screencopy_manager_v1* screencopy = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    std::list<Output> outputs; // stable addresses: listeners hold them
    std::unique_ptr<Seat> seat;
    xkb_context* xkb = nullptr;
    wl_cursor_theme* cursorTheme = nullptr;
    wl_surface* cursorSurface = nullptr;
    QSocketNotifier* notifier = nullptr;
    bool commitQueued = false;

    // What was made from a global goes before the global, and the connection goes last, because
    // destroying a proxy still needs the display.
    ~Globals() {
        outputs.clear();
        seat.reset();
        if (cursorSurface) wl_surface_destroy(cursorSurface);
        if (cursorTheme) wl_cursor_theme_destroy(cursorTheme);
        if (xkb) xkb_context_unref(xkb);
        if (screencopy) zwlr_screencopy_manager_v1_destroy(screencopy);
        if (outputManager) zxdg_output_manager_v1_destroy(outputManager);
        if (layerShell) zwlr_layer_shell_v1_destroy(layerShell);
        if (shm) wl_shm_destroy(shm);
        if (compositor) wl_compositor_destroy(compositor);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }
};

// The listeners libwayland calls, each back into the overlay.
struct OverlayCallbacks {
    static void outputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                               const char*, int32_t) {
        // wlroots compositors say (0, 0) here for every output: xdg-output tells the layout, where offered.
        auto* out = static_cast<WaylandOverlay::Output*>(data);
        if (!out->xdgOutput) out->overlay->placeOutput(*out, QPoint(x, y));
    }
    static void xdgPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
        auto* out = static_cast<WaylandOverlay::Output*>(data);
        out->overlay->placeOutput(*out, QPoint(x, y));
    }
    // libwayland aborts on an event whose listener slot is null, so the events not used here need
    // empty functions.
    static void xdgSize(void*, zxdg_output_v1*, int32_t, int32_t) {}
    static void xdgDone(void*, zxdg_output_v1*) {}
    static void xdgName(void*, zxdg_output_v1*, const char*) {}
    static void xdgDescription(void*, zxdg_output_v1*, const char*) {}
    static constexpr zxdg_output_v1_listener XdgOutput = {xdgPosition, xdgSize, xdgDone, xdgName, xdgDescription};
    // Called both when an output appears and when the manager does, since the registry may
    // announce them in either order. The check on xdgOutput keeps a second call from asking twice.
    static void watchLayout(WaylandOverlay::Globals& g, WaylandOverlay::Output& out) {
        if (!g.outputManager || out.xdgOutput) return;
        out.xdgOutput = zxdg_output_manager_v1_get_xdg_output(g.outputManager, out.output);
        zxdg_output_v1_add_listener(out.xdgOutput, &XdgOutput, &out);
    }
    static void outputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
        if (flags & WL_OUTPUT_MODE_CURRENT) static_cast<WaylandOverlay::Output*>(data)->mode = QSize(width, height);
    }
    // Ends a batch of output events. The first time, the mode gives the picture a provisional
    // size, which the layer surface's configure may later replace. An output plugged in while the
    // window is shown gets its surface here, as showSurfaces() has already run.
    static void outputDone(void* data, wl_output*) {
        auto* out = static_cast<WaylandOverlay::Output*>(data);
        out->done = true;
        WaylandOverlay* o = out->overlay;
        if (out->picture.isNull()) o->configured(*out, out->mode);
        if (o->m_shown && !out->surface) o->makeSurface(*out);
    }
    static void outputScale(void*, wl_output*, int32_t) {}
    static constexpr wl_output_listener Output = {outputGeometry, outputMode, outputDone, outputScale};

    static void layerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                               uint32_t height) {
        auto* out = static_cast<WaylandOverlay::Output*>(data);
        // The acknowledgement must come before the commit that answers it, and configured() may
        // commit.
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        out->overlay->configured(*out, QSize(int(width), int(height)));
    }
    static void layerClosed(void* data, zwlr_layer_surface_v1*) {
        auto* out = static_cast<WaylandOverlay::Output*>(data);
        // Only the surface goes. The output and its picture stay, and the next show makes a new
        // surface.
        out->overlay->dropSurface(*out);
    }
    static constexpr zwlr_layer_surface_v1_listener Layer = {layerConfigure, layerClosed};

    static void bufferRelease(void* data, wl_buffer*) {
        auto* b = static_cast<ShmBuffer*>(data);
        // Free for any later frame. If one was held back for want of a buffer it goes out now,
        // with a flush of its own so that it does not wait for the event loop.
        b->busy = false;
        WaylandOverlay::Output* out = b->owner;
        if (out && out->surface && out->surface->waiting) {
            out->overlay->commitOutput(*out);
            out->overlay->flushDisplay();
        }
    }
    static constexpr wl_buffer_listener Buffer = {bufferRelease};

    // Null for a surface that was dropped while its event was still on the way; the callers then
    // ignore the event.
    static WaylandOverlay::Output* outputOf(WaylandOverlay* o, wl_surface* surface) {
        for (WaylandOverlay::Output& out : o->m_globals->outputs)
            if (out.surface && out.surface->surface == surface) return &out;
        return nullptr;
    }
    static void pointerEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                             wl_fixed_t y) {
        auto* o = static_cast<WaylandOverlay*>(data);
        if (auto* out = outputOf(o, surface))
            o->pointerEntered(out, QPoint(wl_fixed_to_int(x), wl_fixed_to_int(y)), serial);
    }
    static void pointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) {
        static_cast<WaylandOverlay*>(data)->pointerLeft();
    }
    static void pointerMotion(void* data, wl_pointer*, uint32_t time, wl_fixed_t x, wl_fixed_t y) {
        auto* o = static_cast<WaylandOverlay*>(data);
        // A motion event names no surface, so it belongs to the output of the last enter. After a
        // leave this is null and pointerMoved() returns.
        o->pointerMoved(o->m_globals->seat->pointerOutput, QPoint(wl_fixed_to_int(x), wl_fixed_to_int(y)), time);
    }
    static void pointerButton(void* data, wl_pointer*, uint32_t, uint32_t time, uint32_t button, uint32_t state) {
        static_cast<WaylandOverlay*>(data)->pointerButton(button, state == WL_POINTER_BUTTON_STATE_PRESSED, time);
    }
    static void pointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
    static constexpr wl_pointer_listener Pointer = {pointerEnter, pointerLeave, pointerMotion, pointerButton,
                                                    pointerAxis};

    // Takes over a new keyboard layout. The keymap and state are replaced only once the new text
    // has compiled, so a failure leaves the keyboard working with the old ones.
    static void keyboardKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
        auto* o = static_cast<WaylandOverlay*>(data);
        WaylandOverlay::Seat& s = *o->m_globals->seat;
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
            void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (text != MAP_FAILED) {
                // The announced size may include a closing zero, so strnlen() finds where the text
                // really ends without reading past the mapping.
                xkb_keymap* keymap = xkb_keymap_new_from_buffer(o->m_globals->xkb, static_cast<const char*>(text),
                                                                strnlen(static_cast<const char*>(text), size),
                                                                XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
                munmap(text, size);
                if (keymap) {
                    if (s.state) xkb_state_unref(s.state);
                    if (s.keymap) xkb_keymap_unref(s.keymap);
                    s.keymap = keymap;
                    s.state = xkb_state_new(keymap);
                }
            }
        }
        // The descriptor belongs to the receiver, so it is closed on every path, also for a format
        // not read here.
        close(fd);
    }
    static void keyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
        auto* o = static_cast<WaylandOverlay*>(data);
        if (outputOf(o, surface)) o->keyboardFocus(true);
    }
    static void keyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
        static_cast<WaylandOverlay*>(data)->keyboardFocus(false);
    }
    static void keyboardKey(void* data, wl_keyboard*, uint32_t, uint32_t time, uint32_t key, uint32_t state) {
        // Wayland sends evdev codes; X keycodes, which xkb and Qt count in, are 8 more.
        static_cast<WaylandOverlay*>(data)->key(key + 8, state == WL_KEYBOARD_KEY_STATE_PRESSED, time, false);
    }
    static void keyboardModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                                  uint32_t locked, uint32_t group) {
        WaylandOverlay::Seat& s = *static_cast<WaylandOverlay*>(data)->m_globals->seat;
        // The compositor sends one effective layout group; it goes in as the locked layout, with
        // the other two at 0.
        if (s.state) xkb_state_update_mask(s.state, depressed, latched, locked, 0, 0, group);
    }
    // A rate of 0 means that keys do not repeat; key() checks for it before starting the timer.
    static void keyboardRepeat(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
        WaylandOverlay::Seat& s = *static_cast<WaylandOverlay*>(data)->m_globals->seat;
        s.repeatRate = rate;
        s.repeatDelay = delay;
    }
    static constexpr wl_keyboard_listener Keyboard = {keyboardKeymap, keyboardEnter,     keyboardLeave,
                                                      keyboardKey,    keyboardModifiers, keyboardRepeat};

    // Devices come and go while the program runs. When one goes, the window is told first, by a
    // leave or a focus loss, and then the proxy is destroyed and its pointer cleared, so that a
    // later return binds it anew.
    static void seatCapabilities(void* data, wl_seat* seat, uint32_t caps) {
        auto* o = static_cast<WaylandOverlay*>(data);
        WaylandOverlay::Seat& s = *o->m_globals->seat;
        if ((caps & WL_SEAT_CAPABILITY_POINTER) && !s.pointer) {
            s.pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(s.pointer, &Pointer, o);
        } else if (!(caps & WL_SEAT_CAPABILITY_POINTER) && s.pointer) {
            o->pointerLeft();
            wl_pointer_destroy(std::exchange(s.pointer, nullptr));
        }
        if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !s.keyboard) {
            s.keyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(s.keyboard, &Keyboard, o);
        } else if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && s.keyboard) {
            o->keyboardFocus(false);
            wl_keyboard_destroy(std::exchange(s.keyboard, nullptr));
        }
    }
    static void seatName(void*, wl_seat*, const char*) {}
    static constexpr wl_seat_listener SeatEvents = {seatCapabilities, seatName};

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* o = static_cast<WaylandOverlay*>(data);
        WaylandOverlay::Globals& g = *o->m_globals;
        // Binds the lower of the offered version and the highest one the listeners here are
        // written for: a seat offered at 9 is bound at 4. A higher bind would bring events for
        // which the listeners have no function.
        const auto bind = [&](const wl_interface* type, uint32_t highest) {
            return wl_registry_bind(registry, name, type, std::min(version, highest));
        };
        if (!std::strcmp(interface, wl_compositor_interface.name) && !g.compositor) {
            g.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
        } else if (!std::strcmp(interface, wl_shm_interface.name) && !g.shm) {
            g.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
        } else if (!std::strcmp(interface, zwlr_layer_shell_v1_interface.name) && !g.layerShell) {
            g.layerShell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
            g.layerShellVersion = std::min(version, 4u);
        } else if (!std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) && !g.screencopy) {
            g.screencopy = static_cast<zwlr_screencopy_manager_v1*>(bind(&zwlr_screencopy_manager_v1_interface, 1));
        } else if (!std::strcmp(interface, zxdg_output_manager_v1_interface.name) && !g.outputManager) {
            g.outputManager = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 2));
            for (WaylandOverlay::Output& out : g.outputs) watchLayout(g, out);
        } else if (!std::strcmp(interface, wl_seat_interface.name) && !g.seat) {
            g.seat = std::make_unique<WaylandOverlay::Seat>();
            g.seat->seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 4));
            QObject::connect(&g.seat->repeat, &QTimer::timeout, o, [o] {
                WaylandOverlay::Seat& s = *o->m_globals->seat;
                // The first wait is repeatDelay, set in key(); from the first repeat on the
                // interval follows the rate: 25 a second gives 40 ms. std::max keeps a rate of 0
                // from dividing by zero.
                s.repeat.setInterval(1000 / std::max(1, s.repeatRate));
                o->key(s.repeatKey, true, 0, true);
            });
            g.seat->focusLoss.setSingleShot(true);
            g.seat->focusLoss.setInterval(FocusLossMs);
            QObject::connect(&g.seat->focusLoss, &QTimer::timeout, o, &WaylandOverlay::keyboardLost);
            wl_seat_add_listener(g.seat->seat, &SeatEvents, o);
        } else if (!std::strcmp(interface, wl_output_interface.name)) {
            // Unlike the other globals, outputs may be many. The entry must be in the list before
            // its address goes to the listeners.
            WaylandOverlay::Output& out = g.outputs.emplace_back();
            out.overlay = o;
            out.name = name;
            out.output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
            wl_output_add_listener(out.output, &Output, &out);
            watchLayout(g, out);
        }
    }
    static void globalRemove(void* data, wl_registry*, uint32_t name) {
        auto* o = static_cast<WaylandOverlay*>(data);
        auto& outputs = o->m_globals->outputs;
        for (auto it = outputs.begin(); it != outputs.end(); ++it) {
            if (it->name != name) continue;
            // The seat may still point at this output, so the pointer leaves before the entry is
            // erased. dropSurface() would do so only where there is a surface.
            if (o->m_globals->seat && o->m_globals->seat->pointerOutput == &*it) o->pointerLeft();
            o->dropSurface(*it);
            if (it->xdgOutput) zxdg_output_v1_destroy(it->xdgOutput);
            wl_output_destroy(it->output);
            outputs.erase(it);
            return;
        }
    }
    static constexpr wl_registry_listener Registry = {global, globalRemove};

    // What a capture has been told so far. It lives on capture()'s stack; the events below fill it
    // in while capture() waits on its flags.
    struct Capture {
        quint32 format = 0;
        QSize size;
        int stride = 0;
        quint32 flags = 0;
        bool offered = false, ready = false, failed = false;
    };
    static void captureBuffer(void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width, uint32_t height,
                              uint32_t stride) {
        auto* c = static_cast<Capture*>(data);
        // The first offer the program can read.
        if (c->offered || (format != WL_SHM_FORMAT_XRGB8888 && format != WL_SHM_FORMAT_ARGB8888)) return;
        *c = {format, QSize(int(width), int(height)), int(stride), 0, true, false, false};
    }
    static void captureFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
        static_cast<Capture*>(data)->flags = flags;
    }
    static void captureReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
        static_cast<Capture*>(data)->ready = true;
    }
    static void captureFailed(void* data, zwlr_screencopy_frame_v1*) { static_cast<Capture*>(data)->failed = true; }
    static constexpr zwlr_screencopy_frame_v1_listener CaptureEvents = {captureBuffer, captureFlags, captureReady,
                                                                        captureFailed};
};

// Asks over a short connection of its own and binds nothing, so it can run before any overlay
// exists. False also when there is no compositor to connect to.
bool waylandOffersLayerShell() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return false;
    bool offered = false;
    static constexpr wl_registry_listener Listener = {
        [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
            if (!std::strcmp(interface, zwlr_layer_shell_v1_interface.name)) *static_cast<bool*>(data) = true;
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &Listener, &offered);
    // The compositor answers the roundtrip after it has announced its present globals, so one is
    // enough to know.
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered;
}

WaylandOverlay::WaylandOverlay() : m_globals(std::make_unique<Globals>()) {}

WaylandOverlay::~WaylandOverlay() {
    if (m_window) m_window->removeEventFilter(this);
    m_globals.reset();
}

// Connects and waits until the compositor has described itself. Gives null when there is no
// connection or when the compositor, shared memory or layer shell is absent; the overlay's
// destructor then releases what was bound. A Qt application must exist already, as its event
// dispatcher is used.
std::unique_ptr<WaylandOverlay> WaylandOverlay::connect() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return nullptr;
    std::unique_ptr<WaylandOverlay> o(new WaylandOverlay);
    Globals& g = *o->m_globals;
    // Stored before any return below, so that from here on Globals disconnects it.
    g.display = display;
    g.registry = wl_display_get_registry(display);
    wl_registry_add_listener(g.registry, &OverlayCallbacks::Registry, o.get());
    // The globals, then what they tell of themselves (outputs' places, the seat's devices).
    if (wl_display_roundtrip(display) < 0 || !g.compositor || !g.shm || !g.layerShell) return nullptr;
    // The first roundtrip bound the objects; their own events come only with this second one.
    wl_display_roundtrip(display);
    // A version 1 output has no done event, so such an output is finished by hand here.
    for (Output& out : g.outputs)
        if (!out.done) OverlayCallbacks::outputDone(&out, out.output);
    g.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const QByteArray themeSize = qgetenv("XCURSOR_SIZE");
    // A size that is unset, not a number or not positive gives 24. Without XCURSOR_THEME the null
    // name makes the library take its default theme.
    g.cursorTheme = wl_cursor_theme_load(
        qEnvironmentVariableIsSet("XCURSOR_THEME") ? qgetenv("XCURSOR_THEME").constData() : nullptr,
        themeSize.toInt() > 0 ? themeSize.toInt() : 24, g.shm);
    g.cursorSurface = wl_compositor_create_surface(g.compositor);

    WaylandOverlay* self = o.get();
    // Qt's event loop watches the socket, and dispatch() runs whenever the compositor has sent
    // something.
    g.notifier = new QSocketNotifier(wl_display_get_fd(display), QSocketNotifier::Read, self);
    QObject::connect(g.notifier, &QSocketNotifier::activated, self, &WaylandOverlay::dispatch);
    // Requests made while handling other events go out before the program waits again.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, self,
                     [self] { self->flushDisplay(); });
    return o;
}

void WaylandOverlay::dispatch() {
    if (wl_display_dispatch(m_globals->display) >= 0) return;
    // The compositor is gone; so is the session.
    qWarning("%s", qPrintable(QCoreApplication::translate("Startup",
                                                          "Tarvel: the Wayland compositor closed the connection.")));
    // The disabled notifier also marks the connection as lost: readPending(), flushDisplay() and
    // capture() look at it and do nothing more.
    m_globals->notifier->setEnabled(false);
}

// Reads and handles what has arrived without ever waiting for more. prepare_read fails while
// events are still queued, so those are handled first; once it succeeds, it must be answered by
// either a read or a cancel.
void WaylandOverlay::readPending() {
    wl_display* d = m_globals->display;
    if (!m_globals->notifier->isEnabled()) return;
    while (wl_display_prepare_read(d) != 0) wl_display_dispatch_pending(d);
    wl_display_flush(d);
    pollfd fd{wl_display_get_fd(d), POLLIN, 0};
    if (::poll(&fd, 1, 0) > 0)
        wl_display_read_events(d);
    else
        wl_display_cancel_read(d);
    wl_display_dispatch_pending(d);
}

// Sends the queued requests. Events are handled first because some may have been read already, for
// example while capture() waited on its own queue; the socket would then give no sign of them, and
// they would lie there until the next message.
void WaylandOverlay::flushDisplay() {
    if (!m_globals->notifier->isEnabled()) return;
    wl_display_dispatch_pending(m_globals->display);
    wl_display_flush(m_globals->display);
}

void WaylandOverlay::attach(QWidget* window) {
    // An earlier window is let go first. A null window only detaches.
    if (m_window) m_window->removeEventFilter(this);
    m_window = window;
    if (!window) return;
    // The window is Qt's for its events; what it shows goes to the overlay only.
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->installEventFilter(this);
    // The program's other windows (menus, dialogs, tooltips, the loupe) show through Xwayland, below the
    // overlay layer: they come through holes in it.
    qApp->installEventFilter(this);
}

// Only watches: it returns false, so each event goes on as usual. The window's own events come
// twice, through the application's filter and the window's, and showSurfaces() ignores the second
// because nothing changes.
bool WaylandOverlay::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_window) {
        if (type == QEvent::Show) showSurfaces(true);
        if (type == QEvent::Hide) showSurfaces(false);
    } else if ((type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize) &&
               watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() && !m_holesQueued) {
        // After the event, once the window is where it goes; the moves of a dragged dialog come together.
        m_holesQueued = true;
        QTimer::singleShot(0, this, &WaylandOverlay::followOtherWindows);
    }
    return false;
}

// Works out the holes anew from the program's visible top-level windows. Opening a menu usually
// changes them too, which is how the input region learns of it.
void WaylandOverlay::followOtherWindows() {
    m_holesQueued = false;
    QRegion holes;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != m_window && w->isVisible() && !w->testAttribute(Qt::WA_DontShowOnScreen)) holes += w->frameGeometry();
    if (holes == m_holes) return;
    // Only what became a hole or stopped being one needs new pixels. A dialog covering x 100 to
    // 299 that moves 10 to the right changes just 100 to 109 and 300 to 309, on its own rows.
    const QRegion changed = holes.xored(m_holes);
    m_holes = holes;
    for (Output& out : m_globals->outputs) {
        // The picture itself has not changed, but these parts must be copied again so that
        // commitOutput() can clear new holes and fill old ones.
        out.changed += changed.intersected(out.rect()).translated(-out.pos);
        if (out.surface) out.surface->inputStale = true;
    }
    commit();
}

// Outputs that are not yet described are passed over here; outputDone() makes their surface when
// they are.
void WaylandOverlay::showSurfaces(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    for (Output& out : m_globals->outputs) {
        if (shown && out.done)
            makeSurface(out);
        else if (!shown)
            dropSurface(out);
    }
    flushDisplay();
}

void WaylandOverlay::makeSurface(Output& out) {
    Globals& g = *m_globals;
    auto s = std::make_unique<Surface>();
    s->surface = wl_compositor_create_surface(g.compositor);
    s->layer = zwlr_layer_shell_v1_get_layer_surface(g.layerShell, s->surface, out.output,
                                                     ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "tarvel");
    zwlr_layer_surface_v1_add_listener(s->layer, &OverlayCallbacks::Layer, &out);
    // The whole output, over panels too, and no room taken from other windows.
    zwlr_layer_surface_v1_set_anchor(s->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Zero in both directions, together with all four anchors, leaves the size to the compositor,
    // which sends it in its configure.
    zwlr_layer_surface_v1_set_size(s->layer, 0, 0);
    zwlr_layer_surface_v1_set_exclusive_zone(s->layer, -1);
    // Where the protocol allows it, a click gives the keyboard as to any window; before, a press takes it.
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        s->layer, g.layerShellVersion >= 4 ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND
                                           : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    // Moved into place first, since applyInputRegion() works on the output's surface.
    out.surface = std::move(s);
    applyInputRegion(out);
    // This commit carries no buffer on purpose: it asks for the first configure, and only after
    // that may a frame follow.
    wl_surface_commit(out.surface->surface);
}

void WaylandOverlay::dropSurface(Output& out) {
    if (!out.surface) return;
    // While the surface still exists, since pointerLeft() may have to give its keyboard back.
    if (m_globals->seat && m_globals->seat->pointerOutput == &out) pointerLeft();
    out.surface.reset();
}

// Takes the size an output's picture must have, from the mode or from the layer surface. A new
// size starts a new transparent picture and throws away the buffers, which have the old size. Then
// the whole frame is sent, even if the size is the same, as each configure wants an answering
// commit.
void WaylandOverlay::configured(Output& out, QSize size) {
    if (size.isEmpty()) return;
    if (out.picture.size() != size) {
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        const bool had = !out.picture.isNull();
        out.picture = picture;
        if (out.surface) {
            out.surface->buffers.clear();
            out.surface->damage = BufferDamage(size);
        }
        // The window puts its pieces again where this output now reaches.
        if (had) askRepaint(out.rect());
    }
    if (!out.surface) return;
    // A first configure whose size matches the picture skips the branch above, so the damage
    // record gets its size here.
    if (!out.surface->configured) out.surface->damage = BufferDamage(size);
    out.surface->configured = true;
    out.surface->damage.changedAll();
    commitOutput(out);
}

// Moves an output within the layout. The position is set first, because rect() and the repaint
// below must already use the new place.
void WaylandOverlay::placeOutput(Output& out, QPoint pos) {
    if (pos == out.pos) return;
    out.pos = pos;
    if (out.picture.isNull()) return;
    // What the picture held belongs elsewhere now: the window puts what lies here.
    out.picture.fill(Qt::transparent);
    out.changed = QRegion(out.picture.rect());
    if (out.surface) out.surface->inputStale = true;
    askRepaint(out.rect());
}

// Sends the paint event straight to the window, so its handler has run when this returns. The
// rectangle becomes relative to the window: with the window at (100, 50), a screen corner of (0,
// 0) is (-100, -50).
void WaylandOverlay::askRepaint(const QRect& screenRect) {
    if (!m_window) return;
    QPaintEvent paint(QRegion(screenRect.translated(-m_window->geometry().topLeft())));
    QCoreApplication::sendEvent(m_window, &paint);
}

// Copies part of an image to a place on the screen, replacing what was there without blending.
// Rows are copied as they are, so the image must have the picture's four-byte pixels. Nothing is
// sent until commit().
void WaylandOverlay::put(const QImage& image, const QRect& source, QPoint screenPos) {
    const QRect src = source.intersected(image.rect());
    if (src.isEmpty()) return;
    // Where the clipped source lands.
    const QPoint origin = screenPos + (src.topLeft() - source.topLeft());
    for (Output& out : m_globals->outputs) {
        const QRect target = QRect(origin, src.size()).intersected(out.rect());
        if (target.isEmpty() || out.picture.isNull()) continue;
        // An image may lie across outputs. With one output ending at x 1919 and the next starting
        // at 1920, an image 50 wide at 1900 gives its first 20 columns to the first, and the
        // second reads on from column 20.
        const QPoint from = src.topLeft() + (target.topLeft() - origin);
        const QRect local = target.translated(-out.pos);
        for (int y = 0; y < local.height(); ++y)
            std::memcpy(out.picture.scanLine(local.top() + y) + local.left() * 4,
                        image.constScanLine(from.y() + y) + from.x() * 4, size_t(local.width()) * 4);
        out.changed += local;
    }
}

// Makes the rectangles transparent in each picture they touch; as with put(), commit() sends the
// result.
void WaylandOverlay::clear(const QVector<QRect>& screenRects) {
    for (Output& out : m_globals->outputs) {
        for (const QRect& r : screenRects) {
            const QRect local = r.intersected(out.rect()).translated(-out.pos);
            if (local.isEmpty() || out.picture.isNull()) continue;
            for (int y = local.top(); y <= local.bottom(); ++y)
                std::memset(out.picture.scanLine(y) + local.left() * 4, 0, size_t(local.width()) * 4);
            out.changed += local;
        }
    }
}

void WaylandOverlay::setInputRegion(const QRegion& screenRegion) {
    if (screenRegion == m_input) return;
    m_input = screenRegion;
    markInputStale();
    // A new outline alone (a lock, a hide) goes out too, without waiting for a frame.
    if (!m_globals->commitQueued) {
        // Several new regions in one turn of the event loop share one queued commit. If commit()
        // is called sooner, it takes the region along and the queued call finds nothing left to
        // send.
        m_globals->commitQueued = true;
        QTimer::singleShot(0, this, &WaylandOverlay::commit);
    }
}

void WaylandOverlay::setClickThrough(bool through) {
    if (through == m_clickThrough) return;
    m_clickThrough = through;
    markInputStale();
    commit();
}

void WaylandOverlay::markInputStale() {
    for (Output& out : m_globals->outputs)
        if (out.surface) out.surface->inputStale = true;
}

void WaylandOverlay::applyInputRegion(Output& out) {
    Surface& s = *out.surface;
    // While a menu of the program is open, the overlay takes every click but on the program's windows, so that
    // a click anywhere else closes the menu as on X11 (Xwayland sees no click outside its windows).
    const QRegion input = QApplication::activePopupWidget() ? QRegion(out.rect())
                          : m_clickThrough                  ? QRegion()
                                                            : m_input;
    // The region is in the surface's own coordinates, without the holes, so that clicks there
    // reach the windows beneath. An empty region takes no input at all. The compositor copies it,
    // so it can be destroyed at once, and it takes effect with the next commit of the surface,
    // which the callers make.
    wl_region* region = wl_compositor_create_region(m_globals->compositor);
    for (const QRect& r : input.subtracted(m_holes).intersected(out.rect()).translated(-out.pos))
        wl_region_add(region, r.x(), r.y(), r.width(), r.height());
    wl_surface_set_input_region(s.surface, region);
    wl_region_destroy(region);
    s.inputStale = false;
}

void WaylandOverlay::commit() {
    m_globals->commitQueued = false;
    for (Output& out : m_globals->outputs) commitOutput(out);
    flushDisplay();
}

// Sends one output's new pixels, its new input region, or both. With neither to send it does
// nothing, so it may be called freely.
void WaylandOverlay::commitOutput(Output& out) {
    Surface* s = out.surface.get();
    // Until the surface is configured, out.changed simply goes on collecting.
    if (!s || !s->configured) return;
    if (!out.changed.isEmpty()) s->damage.changed(std::exchange(out.changed, QRegion()));
    if (!s->damage.hasFrame() && !s->inputStale) return;
    if (s->damage.hasFrame()) {
        // The compositor reads a buffer until it gives it back: the frame goes into the other one, or waits
        // for it (the picture keeps what was put meanwhile). Two buffers as large as the output are enough: the
        // compositor gives the older back once it has shown the newer.
        int free = -1;
        for (size_t i = 0; i < s->buffers.size() && free < 0; ++i)
            if (!s->buffers[i]->busy) free = int(i);
        if (free < 0 && s->buffers.size() < MaxBuffers) {
            auto b = makeBuffer(m_globals->shm, out.picture.size());
            if (b) {
                b->owner = &out;
                wl_buffer_add_listener(b->buffer, &OverlayCallbacks::Buffer, b.get());
                s->buffers.push_back(std::move(b));
                // Registered right after the push, so that the index the damage record gives is
                // the buffer's index in the vector.
                free = s->damage.addBuffer();
            }
        }
        if (free < 0) {
            // bufferRelease() sees this and tries again. A stale input region stays stale
            // meanwhile and goes out with that frame.
            s->waiting = true;
            return;
        }
        ShmBuffer& b = *s->buffers[size_t(free)];
        // Two regions: `damage` tells the compositor what differs on the screen, `copy` is what
        // this buffer needs. They can differ because the buffers take turns, and one may also lack
        // what went only into the other.
        const QRegion damage = s->damage.frameDamage();
        const QRegion copy = s->damage.showIn(free);
        copyInto(b, out.picture, copy);
        // The holes are cut in the buffer alone. The picture keeps the pixels beneath, so they can
        // come back when the other window moves away.
        clearIn(b, copy.intersected(m_holes.translated(-out.pos)));
        wl_surface_attach(s->surface, b.buffer, 0, 0);
        for (const QRect& r : damage) wl_surface_damage(s->surface, r.x(), r.y(), r.width(), r.height());
        b.busy = true;
    }
    // Before the commit, so that the new region and the new pixels take effect together.
    if (s->inputStale) applyInputRegion(out);
    s->waiting = false;
    wl_surface_commit(s->surface);
}

bool WaylandOverlay::hasKeyboard() const {
    return m_globals->seat && m_globals->seat->keyboardFocus;
}

// The pointer's place on the screen, known only while it is over one of the surfaces.
std::optional<QPoint> WaylandOverlay::pointerPos() const {
    if (!m_globals->seat || !m_globals->seat->pointerOutput) return std::nullopt;
    return m_globals->seat->pointerPos;
}

Qt::KeyboardModifiers WaylandOverlay::modifiers() const {
    Qt::KeyboardModifiers mods;
    const Seat* s = m_globals->seat.get();
    if (!s || !s->state) return mods;
    const auto active = [s](const char* name) {
        // xkb answers -1 for a modifier the keymap does not have, so only a result above 0 counts
        // as held.
        return xkb_state_mod_name_is_active(s->state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    if (active(XKB_MOD_NAME_SHIFT)) mods |= Qt::ShiftModifier;
    if (active(XKB_MOD_NAME_CTRL)) mods |= Qt::ControlModifier;
    if (active(XKB_MOD_NAME_ALT)) mods |= Qt::AltModifier;
    if (active(XKB_MOD_NAME_LOGO)) mods |= Qt::MetaModifier;
    return mods;
}

// The symbol a key gives at its lowest level in the current layout, as if Shift were not held:
// Shift with A still gives `a`. 0 means that there is no keymap or no symbol.
quint32 WaylandOverlay::baseKeySym(quint32 keycode) const {
    const Seat* s = m_globals->seat.get();
    if (!s || !s->keymap) return 0;
    const xkb_keysym_t* syms = nullptr;
    const xkb_layout_index_t layout = s->state ? xkb_state_key_get_layout(s->state, keycode) : 0;
    const int n =
        xkb_keymap_key_get_syms_by_level(s->keymap, keycode, layout == XKB_LAYOUT_INVALID ? 0 : layout, 0, &syms);
    return n > 0 ? syms[0] : 0;
}

bool WaylandOverlay::inputBlocked() const {
    // As Qt does for its own windows: a modal dialog takes all input of the program.
    return !m_window || QApplication::activeModalWidget();
}

void WaylandOverlay::pointerEntered(Output* output, QPoint surfacePos, quint32 serial) {
    Seat& s = *m_globals->seat;
    s.pointerOutput = output;
    s.enterSerial = serial;
    s.pointerPos = output->pos + surfacePos;
    // Forced, because the compositor wants the cursor set again after each enter, with its serial.
    // It comes before the check for a dialog, so the pointer has a cursor even while input is
    // blocked.
    updateCursor(true);
    if (inputBlocked()) return;
    const QPointF local = s.pointerPos - m_window->geometry().topLeft();
    QEnterEvent enter(local, local, s.pointerPos);
    QCoreApplication::sendEvent(m_window, &enter);
}

void WaylandOverlay::pointerLeft() {
    Seat& s = *m_globals->seat;
    if (!s.pointerOutput) return;
    Output* out = s.pointerOutput;
    // Cleared before anything else runs, so a second call for the same leave returns above.
    s.pointerOutput = nullptr;
    // Before the protocol had on-demand focus, the keyboard a press took goes back as the pointer leaves.
    if (out->surface && out->surface->keyboardTaken && s.buttons == Qt::NoButton) {
        out->surface->keyboardTaken = false;
        zwlr_layer_surface_v1_set_keyboard_interactivity(out->surface->layer,
                                                         ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
        // The keyboard setting is part of the surface's pending state and needs a commit to count.
        wl_surface_commit(out->surface->surface);
    }
    s.buttons = Qt::NoButton;
    if (!m_window) return;
    // Sent even while a dialog blocks input, so the window does not go on believing the pointer is
    // over it.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m_window, &leave);
}

void WaylandOverlay::pointerMoved(Output* output, QPoint surfacePos, quint32 time) {
    Seat& s = *m_globals->seat;
    if (!output) return;
    // Kept up to date before the check for a dialog, so that pointerPos() stays right while input
    // is blocked.
    s.pointerPos = output->pos + surfacePos;
    if (inputBlocked()) return;
    const QPointF local = s.pointerPos - m_window->geometry().topLeft();
    QMouseEvent move(QEvent::MouseMove, local, local, s.pointerPos, Qt::NoButton, s.buttons, modifiers());
    move.setTimestamp(time);
    QCoreApplication::sendEvent(m_window, &move);
}

void WaylandOverlay::pointerButton(quint32 button, bool pressed, quint32 time) {
    Seat& s = *m_globals->seat;
    const Qt::MouseButton b = qtButton(button);
    if (b == Qt::NoButton || !s.pointerOutput) return;
    // Before the event is made: Qt's buttons() includes the button on its press and no longer on
    // its release.
    s.buttons.setFlag(b, pressed);
    // A click beside an open menu of the program closes it, and does nothing else, as on X11.
    if (pressed && QApplication::activePopupWidget()) {
        QApplication::activePopupWidget()->close();
        // Remembered so that the release is dropped as well; the window would otherwise get a
        // release without a press.
        s.swallowed |= b;
        return;
    }
    if (!pressed && s.swallowed.testFlag(b)) {
        s.swallowed.setFlag(b, false);
        return;
    }
    if (inputBlocked()) return;
    Surface* surface = s.pointerOutput->surface.get();
    // A layer shell below version 4 has no on-demand focus, so the first press asks for the
    // keyboard exclusively, until pointerLeft() gives it back.
    if (pressed && m_globals->layerShellVersion < 4 && surface && !surface->keyboardTaken) {
        surface->keyboardTaken = true;
        zwlr_layer_surface_v1_set_keyboard_interactivity(surface->layer,
                                                         ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
        wl_surface_commit(surface->surface);
    }
    const QPointF local = s.pointerPos - m_window->geometry().topLeft();
    QMouseEvent event(pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local, local, s.pointerPos, b,
                      s.buttons, modifiers());
    event.setTimestamp(time);
    QCoreApplication::sendEvent(m_window, &event);
    // Events sent directly to the widget bring no context menu event with them, so it is made
    // here. m_window is checked again because the press has run the program's own handlers.
    if (pressed && b == Qt::RightButton && m_window) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, local.toPoint(), s.pointerPos, modifiers());
        QCoreApplication::sendEvent(m_window, &menu);
    }
}

void WaylandOverlay::keyboardFocus(bool focused) {
    Seat& s = *m_globals->seat;
    // On a loss the release of the held key may never arrive, so the repeat must not go on.
    s.repeat.stop();
    // The compositor may take the keyboard away for a moment and give it back (sway does when a window of the
    // program maps through Xwayland): only a loss that lasts deactivates the window, and so ends a drag.
    if (!focused) {
        s.keyboardFocus = false;
        s.focusLoss.start();
        return;
    }
    s.focusLoss.stop();
    s.keyboardFocus = true;
    // If the keyboard comes back within the wait, `activated` is still true and the window hears
    // of neither the loss nor the return.
    if (std::exchange(s.activated, true) || !m_window) return;
    QEvent activation(QEvent::WindowActivate);
    QCoreApplication::sendEvent(m_window, &activation);
}

void WaylandOverlay::keyboardLost() {
    // The enter that ends the loss may wait unread while the program was busy drawing.
    readPending();
    Seat& s = *m_globals->seat;
    // The read above may have brought the keyboard back, and then nothing was lost.
    if (s.keyboardFocus) return;
    // A click on another program's window took the keyboard: an open menu of the program closes, as on X11
    // (Xwayland sees no click outside its windows). A menu that took it through Xwayland as it opened stays.
    if (QWidget* menu = QApplication::activePopupWidget(); menu && !QGuiApplication::focusWindow()) menu->close();
    // Only a window that was told it is active is told that it no longer is.
    if (!std::exchange(s.activated, false) || !m_window) return;
    QEvent activation(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(m_window, &activation);
}

// Turns one key event into a Qt key event for the open menu or the window. It comes from the
// keyboard with `repeated` false, or from the repeat timer with it true.
void WaylandOverlay::key(quint32 keycode, bool pressed, quint32 time, bool repeated) {
    Seat& s = *m_globals->seat;
    if (!s.state || !s.keyboardFocus) return;
    if (!repeated) {
        // The latest key pressed takes over the repeat: with A held, pressing B repeats B, and
        // letting go of A then changes nothing. Repeats themselves skip this, or each would start
        // the long first delay again. It runs before the check for a dialog, so a release ends the
        // repeat even when the event goes nowhere.
        if (pressed && s.repeatRate > 0 && xkb_keymap_key_repeats(s.keymap, keycode)) {
            s.repeatKey = keycode;
            s.repeat.start(s.repeatDelay);
        } else if (!pressed && keycode == s.repeatKey) {
            s.repeat.stop();
        }
    }
    // An open menu of the program has the keys while the overlay has the keyboard: Xwayland gets none.
    QWidget* target = QApplication::activePopupWidget();
    if (!target && inputBlocked()) return;
    if (!target) target = m_window;
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(s.state, keycode);
    char text[64] = {};
    xkb_state_key_get_utf8(s.state, keycode, text, sizeof text);
    const QtKey k = qtKeyFor(sym);
    Qt::KeyboardModifiers mods = modifiers();
    if (k.keypad) mods |= Qt::KeypadModifier;
    QKeyEvent event(pressed ? QEvent::KeyPress : QEvent::KeyRelease, k.key, mods, keycode, sym, 0,
                    QString::fromUtf8(text), repeated);
    event.setTimestamp(time);
    QCoreApplication::sendEvent(target, &event);
}

// Shows the current override cursor if it differs from the one last set. `force` sets it
// regardless, as a new enter needs.
void WaylandOverlay::updateCursor(bool force) {
    Globals& g = *m_globals;
    if (!g.seat) return;
    Seat& s = *g.seat;
    if (!s.pointer || !s.pointerOutput) return;
    // The program shows its cursors as the application's override cursor.
    const QCursor* c = QGuiApplication::overrideCursor();
    const bool bitmap = c && c->shape() == Qt::BitmapCursor;
    // Shapes count down from -1 (the arrow, 0, gives -1 and the cross, 2, gives -3), which keeps
    // them apart from the cache keys of pixmaps.
    const qint64 key = bitmap ? c->pixmap().cacheKey() : -1 - qint64(c ? c->shape() : Qt::ArrowCursor);
    if (!force && key == s.cursorKey) return;
    s.cursorKey = key;
    QPoint hot;
    wl_buffer* buffer = nullptr;
    if (bitmap) {
        // Each pixmap is converted once and its buffer kept with the seat, so changing back to it
        // costs no new buffer. A null entry is tried again at the next setting.
        auto& cached = s.cursorBuffers[key];
        if (!cached) {
            const QImage image = c->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            cached = makeBuffer(g.shm, image.size());
            if (cached) copyInto(*cached, image, QRegion(image.rect()));
        }
        if (cached) buffer = cached->buffer;
        hot = c->hotSpot();
    } else if (g.cursorTheme) {
        wl_cursor* themed = wl_cursor_theme_get_cursor(g.cursorTheme, cursorName(c ? c->shape() : Qt::ArrowCursor));
        if (!themed) themed = wl_cursor_theme_get_cursor(g.cursorTheme, "left_ptr");
        if (themed && themed->image_count > 0) {
            // Only the first picture of an animated cursor is shown. Its buffer belongs to the
            // theme and is not destroyed here.
            wl_cursor_image* image = themed->images[0];
            buffer = wl_cursor_image_get_buffer(image);
            hot = QPoint(int(image->hotspot_x), int(image->hotspot_y));
        }
    }
    // Without a buffer the cursor already showing stays.
    if (!buffer) return;
    wl_surface_attach(g.cursorSurface, buffer, 0, 0);
    // Damage beyond the buffer is clipped, so this covers a cursor of any size.
    wl_surface_damage(g.cursorSurface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(g.cursorSurface);
    wl_pointer_set_cursor(s.pointer, s.enterSerial, g.cursorSurface, hot.x(), hot.y());
}

bool WaylandOverlay::canReadScreen() const {
    return m_globals->screencopy;
}

// Puts the picture of a screen rectangle together from the outputs it touches. Parts on no output,
// or whose capture failed, stay black, so the result has the size asked for.
QImage WaylandOverlay::grab(const QRect& screenRect) {
    QImage out(screenRect.size(), QImage::Format_ARGB32);
    out.fill(Qt::black);
    for (Output& o : m_globals->outputs) {
        const QRect part = screenRect.intersected(o.rect());
        if (part.isEmpty()) continue;
        const QImage picture = capture(o, part.translated(-o.pos));
        if (picture.size() != part.size()) continue;
        // Where the part lies in the result: for a rectangle starting at x 1900, an output that
        // starts at 1920 fills in from column 20.
        const QPoint at = part.topLeft() - screenRect.topLeft();
        for (int y = 0; y < part.height(); ++y)
            std::memcpy(out.scanLine(at.y() + y) + at.x() * 4, picture.constScanLine(y), size_t(part.width()) * 4);
    }
    return out;
}

// Reads a part of one output, in the output's own points, and waits until it is there. Gives a
// null image when the compositor refuses or the connection is lost.
QImage WaylandOverlay::capture(Output& output, const QRect& outputRect) {
    Globals& g = *m_globals;
    if (!g.screencopy || !g.notifier->isEnabled()) return {};
    // A queue of its own: while the program waits for the picture, no other event of the compositor's is handled
    // under it.
    wl_event_queue* queue = wl_display_create_queue(g.display);
    auto* manager = static_cast<zwlr_screencopy_manager_v1*>(wl_proxy_create_wrapper(g.screencopy));
    // Set on a wrapper, so the frame is on this queue from its birth. Moving the frame itself
    // afterwards could let its first events land on the main queue.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(manager), queue);
    zwlr_screencopy_frame_v1* frame = zwlr_screencopy_manager_v1_capture_output_region(
        manager, 0, output.output, outputRect.x(), outputRect.y(), outputRect.width(), outputRect.height());
    wl_proxy_wrapper_destroy(manager);
    OverlayCallbacks::Capture c;
    zwlr_screencopy_frame_v1_add_listener(frame, &OverlayCallbacks::CaptureEvents, &c);
    // The flag is taken by reference, as the events handled inside the loop set it. A lost
    // connection counts as a failed capture, so the wait ends.
    const auto waitFor = [&](const bool& flag) {
        while (!flag && !c.failed)
            if (wl_display_dispatch_queue(g.display, queue) < 0) c.failed = true;
    };
    waitFor(c.offered);
    QImage picture;
    std::unique_ptr<ShmBuffer> buffer;
    // The copy is accepted only into a buffer with the very format, size and stride the compositor
    // offered.
    if (!c.failed) buffer = makeBuffer(g.shm, c.size, c.format, c.stride);
    if (buffer) {
        zwlr_screencopy_frame_v1_copy(frame, buffer->buffer);
        waitFor(c.ready);
        if (c.ready) {
            const QImage::Format format =
                c.format == WL_SHM_FORMAT_ARGB8888 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
            // A copy: the buffer's memory goes below.
            picture = QImage(buffer->data, c.size.width(), c.size.height(), c.stride, format)
                          .copy()
                          .convertToFormat(QImage::Format_RGB32);
            // The compositor may deliver the rows from the bottom up, and says so with this flag.
            if (c.flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) picture.mirror(false, true);
            picture = picture.scaled(outputRect.size()); // a scaled output gives more pixels than it has points
        }
    }
    // The frame goes before the buffer it was copied into, and the queue last, since no proxy may
    // still be on it when it is destroyed.
    zwlr_screencopy_frame_v1_destroy(frame);
    buffer.reset();
    wl_display_flush(g.display);
    wl_event_queue_destroy(queue);
    return picture;
}
