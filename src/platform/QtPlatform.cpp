#include "QtPlatform.h"
#include "GlobalShortcut.h"
#include "PortalShortcut.h"
#include "SharedPixels.h"
#include "XcbSupport.h"
#include "core/OpaqueRows.h"
#include "core/Rect.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QKeySequence>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Shared with the X server for putting pictures: more than the parts of a frame a turning slide changes, and
// the same at every desktop size.
constexpr size_t SharedPixelBytes = 4 << 20;
// What the desktop's smoothed edges look at, a few tiles at a time, fits; larger reads go through the socket.
constexpr size_t SharedReadBytes = 1 << 20;
// An outline goes through its core of bands this many rows tall when that spares the X server work of at least
// about a tenth of a millisecond (in rectangles against rectangles, some nanoseconds each).
constexpr int CoreRows = 32;
constexpr qint64 CoreWorthFrom = 100000;

// Adds atoms to (or removes them from) _NET_WM_STATE as the window itself writes it, keeping the others: what
// an unmapped window asks for, or what an unmanaged one is.
void writeNetWmState(xcb_connection_t* c, xcb_window_t w, const std::vector<xcb_atom_t>& change, bool add = true) {
    const xcb_atom_t netWmState = atom(c, "_NET_WM_STATE");
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_cookie_t ck = xcb_get_property(c, 0, w, netWmState, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t* r = xcb_get_property_reply(c, ck, nullptr)) {
        if (r->type == XCB_ATOM_ATOM && r->format == 32) {
            auto* data = static_cast<xcb_atom_t*>(xcb_get_property_value(r));
            atoms.assign(data, data + xcb_get_property_value_length(r) / 4);
        }
        free(r);
    }
    for (xcb_atom_t a : change) {
        if (a == XCB_ATOM_NONE) continue;
        const auto at = std::find(atoms.begin(), atoms.end(), a);
        if (add && at == atoms.end()) atoms.push_back(a);
        if (!add && at != atoms.end()) atoms.erase(at);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netWmState, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                        atoms.data());
}

// Asks the window manager to add or remove states of a mapped window.
void sendNetWmState(xcb_connection_t* c, xcb_window_t w, bool add, xcb_atom_t a1, xcb_atom_t a2) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = atom(c, "_NET_WM_STATE");
    ev.data.data32[0] = add ? 1 : 0;
    ev.data.data32[1] = a1;
    ev.data.data32[2] = a2;
    ev.data.data32[3] = 1;
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
}

// The region's banded rectangles as the X server takes them.
std::vector<xcb_rectangle_t> xcbRectangles(const Region& region) {
    std::vector<xcb_rectangle_t> out;
    out.reserve(size_t(region.rectCount()));
    region.forEachRect([&out](int left, int top, int right, int bottom) {
        out.push_back(xcb_rectangle_t{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)});
    });
    return out;
}

// Fills `rects` (banded, as a region gives them) on `d`. The X server reports what one fill request changed as the box
// around all its rectangles, and a compositor paints all of that box again: the strip a turning slide leaves along the
// desktop would repaint most of the screen. Rectangles go together only while their box holds few pixels more.
void fillTightly(xcb_connection_t* c, xcb_drawable_t d, xcb_gcontext_t gc, const std::vector<xcb_rectangle_t>& rects) {
    constexpr qint64 Slack = 512;
    TightBox box(Slack);
    size_t first = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        const QRect r(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        if (box.join(r)) continue;
        xcb_poly_fill_rectangle(c, d, gc, uint32_t(i - first), rects.data() + first);
        first = i;
        box.restart(r);
    }
    if (first < rects.size()) xcb_poly_fill_rectangle(c, d, gc, uint32_t(rects.size() - first), rects.data() + first);
}

// Makes the window take pointer events within the region alone (window coordinates).
void setInputShape(xcb_connection_t* c, xcb_window_t w, const Region& region) {
    const std::vector<xcb_rectangle_t> rects = xcbRectangles(region);
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_YX_BANDED, w, 0, 0,
                         uint32_t(rects.size()), rects.data());
}

// Writes one 32-bit value to a window property.
void setCardinal(xcb_connection_t* c, xcb_window_t w, const char* name, uint32_t value) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, name), XCB_ATOM_CARDINAL, 32, 1, &value);
}

// Asks the X server to tell this program of `events` on the root window too, keeping what it listens for there
// already (Qt, and the watchers below, each ask for their own).
void listenOnRoot(xcb_connection_t* c, uint32_t events) {
    const xcb_window_t root = rootOf(c);
    uint32_t mask = events;
    if (auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr)) {
        mask |= a->your_event_mask;
        free(a);
    }
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
}

// The root's child that holds `w`: the frame a window manager put around it, or `w` itself. Stacking goes by
// the root's children. Nothing when the window is gone.
xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t w) {
    constexpr int MaxFrameDepth = 16;
    const xcb_window_t root = rootOf(c);
    for (int depth = 0; depth < MaxFrameDepth; ++depth) {
        xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!r) return XCB_WINDOW_NONE;
        const xcb_window_t parent = r->parent;
        free(r);
        if (parent == root) return w;
        if (parent == XCB_WINDOW_NONE) return XCB_WINDOW_NONE;
        w = parent;
    }
    return XCB_WINDOW_NONE;
}

// Puts the window `own` (a child of the root) just under whatever holds `other`.
void stackBelow(xcb_connection_t* c, xcb_window_t own, xcb_window_t other) {
    const xcb_window_t top = topLevelOf(c, other);
    if (top == XCB_WINDOW_NONE || top == own) return;
    const uint32_t values[] = {top, XCB_STACK_MODE_BELOW};
    xcb_configure_window(c, own, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_flush(c);
}

// The root window's size, which is the desktop's: a screen made smaller (xrandr --fb) shrinks the root while the
// outputs Qt reads the screens from may still say otherwise. Kept from the root's own notices.
class RootWatch : public QAbstractNativeEventFilter {
public:
    RootWatch(xcb_connection_t* c, std::function<void()> changed) : m_root(rootOf(c)), m_changed(std::move(changed)) {
        listenOnRoot(c, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        if (auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, m_root), nullptr)) {
            m_size = QSize(g->width, g->height);
            free(g);
        }
    }
    QSize size() const { return m_size; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        if ((ev->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) return false;
        const auto* cn = reinterpret_cast<const xcb_configure_notify_event_t*>(ev);
        if (cn->window != m_root || QSize(cn->width, cn->height) == m_size) return false;
        m_size = QSize(cn->width, cn->height);
        m_changed();
        return false;
    }

private:
    xcb_window_t m_root;
    std::function<void()> m_changed;
    QSize m_size;
};

// Raises an overlay again whenever a window manager stacks a window of its own over it (a fullscreen window, a
// window manager started anew). Menus and tooltips, which bypass the window manager as the overlay does, may lie
// above it. A window manager that keeps covering it is given up on for a while rather than fought in a loop.
class TopKeeper : public QAbstractNativeEventFilter {
public:
    TopKeeper(xcb_connection_t* c, QWidget* window, std::function<bool()> wanted)
        : m_c(c), m_root(rootOf(c)), m_ownClient(clientOf(nativeWindow(window))), m_window(window),
          m_wanted(std::move(wanted)) {
        listenOnRoot(c, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
        m_check.setSingleShot(true);
        QObject::connect(&m_check, &QTimer::timeout, [this] { check(); });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = ev->response_type & 0x7f;
        // Whatever a window manager restacks or maps among the root's children comes as one of these.
        xcb_window_t parent = XCB_WINDOW_NONE, changed = XCB_WINDOW_NONE;
        if (kind == XCB_CONFIGURE_NOTIFY) {
            const auto* cn = reinterpret_cast<const xcb_configure_notify_event_t*>(ev);
            parent = cn->event;
            changed = cn->window;
        } else if (kind == XCB_MAP_NOTIFY) {
            const auto* mn = reinterpret_cast<const xcb_map_notify_event_t*>(ev);
            parent = mn->event;
            changed = mn->window;
        }
        // The program's own windows (the loupe moving along a drag, menus, the overlay itself) never cover it.
        if (parent != m_root || clientOf(changed) == m_ownClient) return false;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (!m_check.isActive() && now >= m_pausedUntil) {
            m_noticeAt = now;
            m_check.start(0); // once the burst of notices is read
        }
        return false;
    }

private:
    void check() {
        const bool deferred = std::exchange(m_deferred, false);
        if (!m_window || !m_window->isVisible() || !m_wanted()) return;
        const xcb_window_t own = nativeWindow(m_window);
        xcb_query_tree_reply_t* t = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
        if (!t) return;
        const xcb_window_t* children = xcb_query_tree_children(t);
        const int n = xcb_query_tree_children_length(t);
        int at = n;
        for (int i = 0; i < n; ++i)
            if (children[i] == own) at = i;
        // The topmost window above the overlay that the window manager handles or draws itself (frames,
        // decorations, backgrounds, which may bypass it as the overlay does), if any.
        const quint32 wm = windowManagerClient();
        // All the questions go out before the first answer is waited for.
        std::vector<xcb_get_window_attributes_cookie_t> cookies;
        for (int i = n - 1; i > at; --i) cookies.push_back(xcb_get_window_attributes(m_c, children[i]));
        xcb_window_t cover = XCB_WINDOW_NONE;
        for (size_t k = 0; k < cookies.size(); ++k) {
            auto* a = xcb_get_window_attributes_reply(m_c, cookies[k], nullptr);
            const xcb_window_t w = children[n - 1 - int(k)];
            if (cover == XCB_WINDOW_NONE && a && a->map_state == XCB_MAP_STATE_VIEWABLE &&
                (!a->override_redirect || clientOf(w) == wm))
                cover = w;
            free(a);
        }
        free(t);
        if (cover != XCB_WINDOW_NONE) raiseAbove(cover, deferred);
    }

    // Which connection made a window: the bits of its id above those each connection numbers its own with.
    quint32 clientOf(xcb_window_t w) const { return w & ~xcb_get_setup(m_c)->resource_id_mask; }
    // The window manager's connection, by the window it names itself with; 0 when none runs.
    quint32 windowManagerClient() const {
        const auto cookie =
            xcb_get_property(m_c, 0, m_root, atom(m_c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1);
        quint32 client = 0;
        if (xcb_get_property_reply_t* r = xcb_get_property_reply(m_c, cookie, nullptr)) {
            if (r->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(r) >= 4)
                client = clientOf(*static_cast<xcb_window_t*>(xcb_get_property_value(r)));
            free(r);
        }
        return client;
    }

    // Just above it: menus, tooltips and the loupe that bypass the window manager stay over the overlay.
    void raiseAbove(xcb_window_t cover, bool deferred) {
        // Covered again right after a raise: another program wants the top as well. Window managers do so a
        // number of times while they settle a change (herbstluftwm a dozen times for a fullscreen window); one
        // that goes on is answered ever more slowly, up to once in a while, rather than in a busy loop.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (!deferred) {
            m_fights = m_noticeAt - m_lastRaise < FightMs ? m_fights + 1 : 0;
            if (m_fights > FreeRaises) {
                const qint64 wait =
                    std::min<qint64>(qint64(FirstWaitMs) << std::min(m_fights - FreeRaises - 1, 16), LongestWaitMs);
                m_deferred = true;
                m_pausedUntil = now + wait;
                m_check.start(int(wait));
                return;
            }
        }
        m_lastRaise = now;
        const uint32_t values[] = {cover, XCB_STACK_MODE_ABOVE};
        xcb_configure_window(m_c, nativeWindow(m_window), XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                             values);
        xcb_flush(m_c);
    }

    static constexpr int FightMs = 300, FreeRaises = 20, FirstWaitMs = 25, LongestWaitMs = 10000;
    xcb_connection_t* m_c;
    xcb_window_t m_root;
    quint32 m_ownClient;
    QPointer<QWidget> m_window;
    std::function<bool()> m_wanted;
    QTimer m_check;
    qint64 m_lastRaise = 0, m_pausedUntil = 0, m_noticeAt = 0;
    int m_fights = 0;
    bool m_deferred = false; // the check due answers a cover already counted
};

// Whether a compositor runs: it owns the selection named for the screen, and says so by owning it. Told by the
// X server whenever the owner changes, so that a compositor started or stopped is followed at once.
class CompositorWatch : public QAbstractNativeEventFilter {
public:
    explicit CompositorWatch(xcb_connection_t* c) : m_selection(atom(c, "_NET_WM_CM_S0")) {
        if (const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id); ext && ext->present) {
            free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
            m_notifyEvent = uint8_t(ext->first_event + XCB_XFIXES_SELECTION_NOTIFY);
            xcb_xfixes_select_selection_input(c, rootOf(c), m_selection,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        }
        m_running = ownerOf(c, m_selection) != XCB_WINDOW_NONE;
    }
    static xcb_window_t ownerOf(xcb_connection_t* c, xcb_atom_t selection) {
        xcb_window_t owner = XCB_WINDOW_NONE;
        if (auto* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr)) {
            owner = r->owner;
            free(r);
        }
        return owner;
    }
    bool running() const { return m_running; }
    void setChanged(std::function<void()> changed) { m_changed = std::move(changed); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !m_notifyEvent) return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        if ((ev->response_type & 0x7f) != m_notifyEvent) return false;
        const auto* sn = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(ev);
        if (sn->selection != m_selection) return false;
        const bool running =
            sn->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && sn->owner != XCB_WINDOW_NONE;
        if (running == m_running) return false;
        m_running = running;
        if (m_changed) m_changed();
        return false;
    }

private:
    xcb_atom_t m_selection;
    uint8_t m_notifyEvent = 0;
    bool m_running = false;
    std::function<void()> m_changed;
};

// Window managers handle the desktop's requests to close or activate the windows they manage; nobody manages
// an overlay, so it answers them itself. The requests go to the root window, to whoever listens for changes
// of its children.
// Xwayland's window manager hands the X input focus back to the window the Wayland compositor chose, which is
// never an unmanaged one: a keyboard grab brings the keys that come to Xwayland to the instrument instead. It ends
// when the window manager makes another window the active one (a dialog, an X program clicked), after the press.
class KeyboardHold : public QAbstractNativeEventFilter {
public:
    explicit KeyboardHold(xcb_connection_t* c) : m_c(c), m_root(rootOf(c)), m_active(atom(c, "_NET_ACTIVE_WINDOW")) {
        listenOnRoot(c, XCB_EVENT_MASK_PROPERTY_CHANGE);
    }

    void take(QWidget* window, quint32 time) {
        m_window = window;
        m_since = time;
        xcb_grab_keyboard(m_c, 1, nativeWindow(window), time, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_flush(m_c);
    }

    bool holds(const QWidget* window) const { return m_window && m_window == window; }

    void release(QWidget* window) {
        if (!m_window || m_window != window) return;
        m_window = nullptr;
        xcb_ungrab_keyboard(m_c, XCB_CURRENT_TIME);
        xcb_flush(m_c);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !m_window) return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        if ((ev->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* pn = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
        // A change the window manager made before the press is what the press answered.
        if (pn->window == m_root && pn->atom == m_active && qint32(pn->time - m_since) > 0) release(m_window);
        return false;
    }

private:
    xcb_connection_t* m_c;
    xcb_window_t m_root;
    xcb_atom_t m_active;
    QPointer<QWidget> m_window;
    quint32 m_since = 0;
};

class OverlayRequests : public QAbstractNativeEventFilter {
public:
    explicit OverlayRequests(xcb_connection_t* c)
        : m_closeAtom(atom(c, "_NET_CLOSE_WINDOW")), m_activeAtom(atom(c, "_NET_ACTIVE_WINDOW")) {
        listenOnRoot(c, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    }

    void watch(QWidget* window) {
        for (auto it = m_windows.begin(); it != m_windows.end();)
            it = it.value() == window || !it.value() ? m_windows.erase(it) : std::next(it);
        m_windows.insert(nativeWindow(window), window);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        if ((ev->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* cm = reinterpret_cast<const xcb_client_message_event_t*>(ev);
        QWidget* w = m_windows.value(cm->window);
        if (!w || (cm->type != m_closeAtom && cm->type != m_activeAtom)) return false;
        const bool close = cm->type == m_closeAtom;
        // Queued: the event filter runs inside Qt's event dispatch.
        QMetaObject::invokeMethod(
            w,
            [w, close] {
                if (close) {
                    w->close();
                } else {
                    w->raise();
                    w->activateWindow();
                }
            },
            Qt::QueuedConnection);
        return true;
    }

private:
    xcb_atom_t m_closeAtom, m_activeAtom;
    QHash<xcb_window_t, QPointer<QWidget>> m_windows;
};

} // namespace

// A frame's new shape and the puts that fill it. They go to the server together, once every picture is in
// shared memory: sent as they come, the shape would wait on screen, showing the desktop where the new outline
// lies, while the pictures are still being copied, and another program reading the screen (or a monitor's
// refresh) could catch it so.
struct QtPlatform::FrameBatch {
    xcb_window_t window = XCB_WINDOW_NONE; // none: no shape held
    std::vector<xcb_rectangle_t> kept, full;
    bool quiet = false;
    uint32_t eventMask = 0;
    bool blended = false;   // the shape is the input shape alone
    bool switching = false; // the window goes from shaped to blended or back first
    bool through = false;   // clicks go through: the input shape stays empty
    xcb_gcontext_t gc = 0;  // the window's, for clearing
    // What a blended window's picture no longer covers.
    std::vector<xcb_rectangle_t> clears;
    xcb_window_t target = XCB_WINDOW_NONE; // the window whose frame is gathered
    bool held = false;                     // a frame is gathered: its clears and puts wait for flush()
    struct Put {
        xcb_window_t window;
        xcb_gcontext_t gc;
        uint16_t width, rows;
        int16_t x, y;
        uint8_t depth;
        uint32_t offset;
    };
    std::vector<Put> puts;
};

QtPlatform::QtPlatform() = default;
QtPlatform::~QtPlatform() = default;

QPoint QtPlatform::cursorPos() {
    return QCursor::pos();
}

void QtPlatform::setCursorPos(QPoint screenPos) {
    QCursor::setPos(screenPos);
}

Qt::KeyboardModifiers QtPlatform::keyboardModifiers() {
    return QGuiApplication::queryKeyboardModifiers();
}

Qt::KeyboardModifiers QtPlatform::lastModifiers() {
    return QGuiApplication::keyboardModifiers();
}

quint32 QtPlatform::baseKeySym(quint32 nativeScanCode) {
    xcb_connection_t* c = xcbConnection();
    if (!c || nativeScanCode < 8 || nativeScanCode > 255) return 0;
    // The first symbol of the key's first group: what it types without Shift, on whatever layout is set.
    const auto code = xcb_keycode_t(nativeScanCode);
    xcb_get_keyboard_mapping_reply_t* r =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, code, 1), nullptr);
    if (!r) return 0;
    const quint32 sym = r->keysyms_per_keycode > 0 ? xcb_get_keyboard_mapping_keysyms(r)[0] : 0;
    free(r);
    return sym;
}

quint32 QtPlatform::milliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return quint32(quint64(ts.tv_sec) * 1000u + quint64(ts.tv_nsec) / 1000000u);
}

void QtPlatform::sleep(int ms) {
    QThread::msleep(ulong(ms > 0 ? ms : 0));
}

void QtPlatform::beep() {
    QApplication::beep();
}

QString QtPlatform::clipboardText() {
    return QGuiApplication::clipboard()->text();
}

void QtPlatform::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

bool QtPlatform::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool QtPlatform::startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

QRect QtPlatform::rootArea() const {
    return m_rootWatch ? QRect(QPoint(0, 0), static_cast<const RootWatch*>(m_rootWatch.get())->size()) : QRect();
}

QRect QtPlatform::virtualDesktop() {
    QScreen* s = QGuiApplication::primaryScreen();
    QRect desktop = s ? s->virtualGeometry() : QRect(0, 0, 640, 480);
    if (const QRect root = rootArea(); !root.isEmpty()) desktop = desktop.intersected(root);
    return desktop.isEmpty() ? rootArea() : desktop;
}

QList<QRect> QtPlatform::monitors() {
    return onRoot([](QScreen* s) { return s->geometry(); });
}

QList<QRect> QtPlatform::workAreas() {
    return onRoot([](QScreen* s) { return s->availableGeometry(); });
}

QList<QRect> QtPlatform::onRoot(QRect (*area)(QScreen*)) const {
    // What lies beyond the root is no longer on any screen.
    const QRect root = rootArea();
    QList<QRect> out;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect r = root.isEmpty() ? area(s) : area(s).intersected(root);
        if (!r.isEmpty()) out.append(r);
    }
    if (out.isEmpty() && !root.isEmpty()) out.append(root);
    return out;
}

void QtPlatform::watchScreens(std::function<void()> changed) {
    m_screensChanged = std::move(changed);
    if (m_watchingScreens) return;
    m_watchingScreens = true;
    // Queued: Qt tells of a screen while it is still setting the screens up.
    const auto tell = [this] {
        QMetaObject::invokeMethod(
            qApp,
            [this] {
                if (m_screensChanged) m_screensChanged();
            },
            Qt::QueuedConnection);
    };
    const auto watch = [tell](QScreen* s) {
        QObject::connect(s, &QScreen::geometryChanged, qApp, tell);
        QObject::connect(s, &QScreen::virtualGeometryChanged, qApp, tell);
    };
    for (QScreen* s : QGuiApplication::screens()) watch(s);
    if (xcb_connection_t* c = xcbConnection()) {
        auto filter = std::make_unique<RootWatch>(c, tell);
        QCoreApplication::instance()->installNativeEventFilter(filter.get());
        m_rootWatch = std::move(filter);
        xcb_flush(c);
    }
    QObject::connect(qApp, &QGuiApplication::screenAdded, qApp, [tell, watch](QScreen* s) {
        watch(s);
        tell();
    });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, qApp, tell);
    QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, qApp, tell);
}

QSize QtPlatform::primaryScreenSize() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize(640, 480);
}

QImage QtPlatform::grabScreen(const QRect& screenRect) {
    QImage out(screenRect.size(), QImage::Format_ARGB32);
    out.fill(0xff000000);
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect part = s->geometry().intersected(screenRect);
        if (part.isEmpty()) continue;
        const QRect local = part.translated(-s->geometry().topLeft());
        QImage img = s->grabWindow(0, local.x(), local.y(), local.width(), local.height()).toImage();
        if (img.isNull()) continue;
        img = img.convertToFormat(QImage::Format_ARGB32);
        const QPoint at = part.topLeft() - screenRect.topLeft();
        for (int y = 0; y < img.height() && y + at.y() < out.height(); ++y) {
            const auto* src = reinterpret_cast<const quint32*>(img.constScanLine(y));
            auto* dst = reinterpret_cast<quint32*>(out.scanLine(y + at.y())) + at.x();
            const int n = std::min(img.width(), out.width() - at.x());
            for (int x = 0; x < n; ++x) dst[x] = src[x] | 0xff000000u;
        }
    }
    return out;
}

QList<QImage> QtPlatform::grabScreens(const QList<QRect>& screenRects) {
    xcb_connection_t* c = xcbConnection();
    if (!c) return Platform::grabScreens(screenRects);
    // Pixels as the X server keeps them mostly: 32 bits each, lowest byte first, for a depth of 24 or 32.
    // Anything else goes through Qt, a rectangle at a time.
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_window_t root = rootOf(c);
    uint8_t depth = 0;
    for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it))
        if (it.data->root == root) depth = it.data->root_depth;
    bool plain = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth) plain = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    if (!plain || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || (depth != 24 && depth != 32))
        return Platform::grabScreens(screenRects);

    // Every request first, then the replies: one wait for all of them. Parts off every monitor stay black.
    // What fits goes through shared memory: megabytes through the socket cost more in copies and wake-ups than
    // in reading the screen.
    if (!m_sharedReads) m_sharedReads = std::make_unique<SharedPixels>(c, SharedReadBytes, SharedPixels::Use::Reads);
    struct Part {
        int image;
        QRect rect;
        xcb_get_image_cookie_t cookie{};
        xcb_shm_get_image_cookie_t shared{};
        size_t offset = SIZE_MAX; // in the shared block, or through the socket
    };
    std::vector<Part> parts;
    size_t used = 0;
    QList<QImage> out;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QRect& r : screenRects) {
        QImage img(r.size(), QImage::Format_ARGB32);
        img.fill(0xff000000u);
        out.append(img);
        for (QScreen* s : screens) {
            const QRect part = s->geometry().intersected(r);
            if (part.isEmpty()) continue;
            Part p{int(out.size()) - 1, part};
            const size_t bytes = size_t(part.width()) * size_t(part.height()) * 4;
            if (m_sharedReads->isReady() && used + bytes <= m_sharedReads->capacity()) {
                p.offset = used;
                used += bytes;
                p.shared = xcb_shm_get_image(c, root, int16_t(part.x()), int16_t(part.y()), uint16_t(part.width()),
                                             uint16_t(part.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                             m_sharedReads->segment(), uint32_t(p.offset));
            } else {
                p.cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(part.x()), int16_t(part.y()),
                                         uint16_t(part.width()), uint16_t(part.height()), ~0u);
            }
            parts.push_back(p);
        }
    }
    for (const Part& p : parts) {
        const size_t needed = size_t(p.rect.width()) * size_t(p.rect.height()) * 4;
        const quint32* src = nullptr;
        xcb_get_image_reply_t* reply = nullptr;
        if (p.offset != SIZE_MAX) {
            xcb_shm_get_image_reply_t* shared = xcb_shm_get_image_reply(c, p.shared, nullptr);
            if (shared && shared->size >= needed) src = reinterpret_cast<const quint32*>(m_sharedReads->at(p.offset));
            free(shared);
        } else if ((reply = xcb_get_image_reply(c, p.cookie, nullptr)) &&
                   size_t(xcb_get_image_data_length(reply)) >= needed) {
            src = reinterpret_cast<const quint32*>(xcb_get_image_data(reply));
        }
        if (src) {
            QImage& img = out[p.image];
            const QPoint at = p.rect.topLeft() - screenRects[p.image].topLeft();
            auto* const dst = reinterpret_cast<quint32*>(img.bits()) + at.x();
            const qsizetype stride = img.bytesPerLine() / 4;
            for (int y = 0; y < p.rect.height(); ++y)
                copyRowOpaque(dst + (at.y() + y) * stride, src + size_t(y) * size_t(p.rect.width()), p.rect.width());
        }
        free(reply);
    }
    return out;
}

void QtPlatform::messageBox(const QString& text, const QString& caption, MessageIcon icon, const QString& details) {
    // Warnings reach a terminal too, where one started the program.
    if (icon == MessageIcon::Warning || icon == MessageIcon::Error)
        qWarning().noquote() << caption + QStringLiteral(": ") + (details.isEmpty() ? text : details).simplified();
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setText(text);
    box.setDetailedText(details);
    switch (icon) {
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::None: break;
    }
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

void QtPlatform::requestQuit() {
    // Queued, so that it also works before the event loop has started.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void QtPlatform::makeOverlay(QWidget* window) {
    if (!window) return;
    // Window managers keep managed windows out of panels' strips, place them where they like, frame them and
    // hide them on other workspaces; a window they do not manage stays exactly where it is put. It takes the
    // keyboard itself when activated (Qt sets the input focus directly for such windows).
    window->setWindowFlag(Qt::X11BypassWindowManagerHint, true);
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    // A visual with alpha: compositors that draw shadows only for opaque windows (xcompmgr -c) leave it alone.
    // Every pixel painted inside the outline is opaque, so it looks the same with and without a compositor.
    window->setAttribute(Qt::WA_TranslucentBackground);
}

void QtPlatform::prepareToolWindow(QWidget* window) {
    xcb_connection_t* c = xcbConnection();
    if (!c || !window) return;
    window->winId();
    const xcb_window_t w = nativeWindow(window);
    // Compositors that honour it (picom) draw no shadow: theirs is a rectangle under the whole window.
    setCardinal(c, w, "_COMPTON_SHADOW", 0);
    // Pagers and task bars that list every window learn that it belongs to every workspace.
    setCardinal(c, w, "_NET_WM_DESKTOP", 0xffffffffu);
    const xcb_atom_t skipTaskbar = atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                     skipPager = atom(c, "_NET_WM_STATE_SKIP_PAGER"), sticky = atom(c, "_NET_WM_STATE_STICKY");
    const bool unmanaged = window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
    if (!window->isVisible() || unmanaged) {
        // Unmanaged windows keep what is written; managed ones lose these on unmap, so they come before every
        // show.
        writeNetWmState(c, w, {skipTaskbar, skipPager, sticky});
    } else {
        sendNetWmState(c, w, true, skipTaskbar, skipPager);
    }
    if (unmanaged && isXwayland() && !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
        // The Wayland compositor gives the keyboard to an unmanaged window only when its type asks for none of
        // a menu's or a tool window's manners; it gives it at once as such a window maps, so one that must never
        // have the keyboard (the loupe) keeps its tool window's type.
        const xcb_atom_t normal = atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &normal);
    }
    if (unmanaged) {
        if (!m_overlayRequests) {
            auto filter = std::make_unique<OverlayRequests>(c);
            QCoreApplication::instance()->installNativeEventFilter(filter.get());
            m_overlayRequests = std::move(filter);
        }
        static_cast<OverlayRequests*>(m_overlayRequests.get())->watch(window);
    }
    xcb_flush(c);
}

QPoint QtPlatform::windowOrigin(QWidget* window) {
    if (!window) return {};
    xcb_connection_t* c = xcbConnection();
    if (!c || !window->windowHandle()) return window->geometry().topLeft();
    QPoint out = window->geometry().topLeft();
    const xcb_translate_coordinates_cookie_t ck = xcb_translate_coordinates(c, nativeWindow(window), rootOf(c), 0, 0);
    if (auto* r = xcb_translate_coordinates_reply(c, ck, nullptr)) {
        out = QPoint(r->dst_x, r->dst_y);
        free(r);
    }
    return out;
}

void QtPlatform::setStayOnTop(QWidget* window, bool onTop) {
    if (!window) return;
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    // setWindowFlags() would re-create the native window (and drop its shape); tell the widget and the native
    // window separately instead, so that they agree and the next show() keeps the window.
    window->overrideWindowFlags(flags);
    if (QWindow* handle = window->windowHandle()) handle->setFlags(flags);
    xcb_connection_t* c = xcbConnection();
    if (!c || !window->isVisible()) return;
    if (flags.testFlag(Qt::X11BypassWindowManagerHint)) {
        // Nobody manages the stacking of an unmanaged window: it says what it is and raises itself.
        writeNetWmState(c, nativeWindow(window), {atom(c, "_NET_WM_STATE_ABOVE")}, onTop);
        if (onTop) window->raise();
    } else {
        sendNetWmState(c, nativeWindow(window), onTop, atom(c, "_NET_WM_STATE_ABOVE"), XCB_ATOM_NONE);
    }
    xcb_flush(c);
}

void QtPlatform::keepOnTop(QWidget* window, std::function<bool()> wanted) {
    m_topKeeper.reset();
    xcb_connection_t* c = xcbConnection();
    if (!c || !window || !wanted || !window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint)) return;
    window->winId();
    auto keeper = std::make_unique<TopKeeper>(c, window, std::move(wanted));
    QCoreApplication::instance()->installNativeEventFilter(keeper.get());
    m_topKeeper = std::move(keeper);
    xcb_flush(c);
}

void QtPlatform::stackUnder(QWidget* window, QWidget* above) {
    xcb_connection_t* c = xcbConnection();
    // Only an overlay restacks itself: a managed window's stacking is its window manager's.
    if (!c || !window || !above || !window->windowHandle() || !above->windowHandle() ||
        !window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
        return;
    stackBelow(c, nativeWindow(window), nativeWindow(above));
}

void QtPlatform::stackUnderActiveWindow(QWidget* window) {
    xcb_connection_t* c = xcbConnection();
    if (!c || !window || !window->isVisible()) return;
    const xcb_window_t own = nativeWindow(window), root = rootOf(c);
    xcb_window_t active = XCB_WINDOW_NONE;
    const auto cookie = xcb_get_property(c, 0, root, atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1);
    if (xcb_get_property_reply_t* r = xcb_get_property_reply(c, cookie, nullptr)) {
        if (r->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(r) >= 4)
            active = *static_cast<xcb_window_t*>(xcb_get_property_value(r));
        free(r);
    }
    if (active != XCB_WINDOW_NONE && active != own) stackBelow(c, own, active);
}

Region QtPlatform::setWindowShape(QWidget* window, const Region& region, Uncovered uncovered) {
    if (!window) return {};
    window->winId();
    xcb_connection_t* c = xcbConnection();
    const quintptr id = c ? nativeWindow(window) : window->winId();
    ShapeState& st = shapeOf(window);
    if (st.sent && st.nativeId == id && st.region == region && !st.switching) {
        // A blended window's frame still goes together: its clears and puts wait for flush().
        if (c && st.blended && uncovered == Uncovered::PaintedNext) openBatch(xcb_window_t(id));
        return {};
    }
    const Region before = st.sent && st.nativeId == id ? std::move(st.region) : Region();
    std::optional<Region> beforeCore;
    if (std::exchange(st.coreKnown, false)) beforeCore = std::move(st.core);
    if (c && st.nativeId != id) {
        st.eventMask = 0;
        if (auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(id)), nullptr)) {
            st.eventMask = a->your_event_mask;
            free(a);
        }
        // A new native window starts shaped.
        if (st.blended) st.switching = true;
        st.keepsPixels = keepsPixels(c, xcb_window_t(id));
    }
    st.nativeId = id;
    st.region = region;
    st.sent = true;
    ++m_shapesSent;
    if (c && st.blended && st.inputHeld && !st.switching) {
        st.inputStale = true;
        if (uncovered == Uncovered::PaintedNext) openBatch(xcb_window_t(id));
        return {};
    }

    if (!c) {
        // Not on X11 (offscreen tests): Qt's mask keeps the same meaning.
        window->setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : QRegion(region.boundingRect()));
        return {};
    }
    // The shape goes straight to the window, so Qt keeps painting through one rectangle. The input shape
    // follows the bounding shape, so clicks outside the instrument reach the windows below.
    FrameBatch& b = openBatch(xcb_window_t(id));
    b.window = xcb_window_t(id);
    b.blended = st.blended;
    b.switching = std::exchange(st.switching, false);
    b.through = st.clickThrough;
    b.gc = contextOf(c, b.window).gc;
    // The X server paints the desktop the old outline uncovers rectangle by rectangle, each against every
    // rectangle of the desktop left visible: a cost of the product of the two counts. Going through what both
    // outlines share shows nothing that should not be there; what stays on screen never leaves it. For long
    // slides both counts grow with their length, and that product becomes the frame's largest cost: then the
    // outline goes through a core of few bands instead, and the window puts again what the core left out.
    b.kept.clear();
    Region lost;
    if (!st.blended && !b.switching && !before.isEmpty() && !region.isEmpty()) {
        // Both costs are judged from counts that take no walk along both outlines: what the old outline holds
        // that the new one has not alike, against all the new one holds. The core of what both share is what
        // both cores share, and this outline's core is the next one's old core.
        const qint64 exactCost = qint64(before.unmatchedRectCount(region)) * (region.rectCount() + 1);
        std::optional<Region> through;
        if (uncovered == Uncovered::PaintedNext && exactCost > CoreWorthFrom) {
            if (!beforeCore) beforeCore = before.coreOf(CoreRows);
            st.core = region.coreOf(CoreRows);
            st.coreKnown = true;
            Region core = beforeCore->intersected(st.core);
            // A window the server keeps a picture of loses nothing when its outline shrinks.
            Region left = st.keepsPixels ? Region() : before.intersected(region).subtracted(core);
            const qint64 puts = left.isEmpty() ? 0 : 2 * (left.boundingRect().height() / CoreRows + 1);
            const qint64 coreCost =
                qint64(before.rectCount()) * (core.rectCount() + 1) + puts * (region.rectCount() + 1);
            if (2 * coreCost < exactCost) {
                through = std::move(core);
                lost = std::move(left);
            }
        }
        if (!through) through = before.intersected(region);
        if (*through != before && *through != region) b.kept = xcbRectangles(*through);
    }
    b.full = xcbRectangles(region);
    // The X server reports many uncovered rectangles as their bounding rectangle, which for a slide turning
    // across the desktop is most of it: the window would put all its pictures again.
    b.quiet = (uncovered == Uncovered::PaintedNext || b.switching) && (st.eventMask & XCB_EVENT_MASK_EXPOSURE);
    b.eventMask = st.eventMask;
    if (uncovered == Uncovered::Exposed && !b.switching) flush();
    return lost;
}

bool QtPlatform::keepsPixels(xcb_connection_t* c, xcb_window_t window) {
    // Composite draws a window whose depth differs from its parent's (one with alpha over a desktop without)
    // into a picture of its own, and copies it to the screen from there.
    if (!m_hasComposite) {
        m_hasComposite = hasExtension(c, "Composite");
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return *m_hasComposite && screen && contextOf(c, window).depth != screen->root_depth;
}

QtPlatform::ShapeState& QtPlatform::shapeOf(QWidget* window) {
    ShapeState& st = m_shapes[window];
    if (st.window != window) st = ShapeState{window};
    return st;
}

QtPlatform::FrameBatch& QtPlatform::openBatch(xcb_window_t window) {
    // What an earlier frame holds goes first.
    sendBatch();
    if (!m_batch) m_batch = std::make_unique<FrameBatch>();
    m_batch->target = window;
    m_batch->held = true;
    return *m_batch;
}

QtPlatform::Context& QtPlatform::contextOf(xcb_connection_t* c, xcb_window_t w) {
    Context& context = m_contexts[w];
    if (!context.gc) {
        // A new context draws in colour 0, which is transparent on a window with alpha.
        context.gc = xcb_generate_id(c);
        xcb_create_gc(c, context.gc, w, 0, nullptr);
        auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        context.depth = geometry ? geometry->depth : 24;
        free(geometry);
    }
    return context;
}

void QtPlatform::setBlended(QWidget* window, bool blended) {
    if (!window) return;
    ShapeState& st = shapeOf(window);
    if (st.blended == blended) return;
    st.blended = blended;
    // The switch goes with the next shape, the first one too: a new window's picture may hold anything.
    st.switching = true;
}

void QtPlatform::holdInputShape(QWidget* window, bool hold) {
    if (!window) return;
    ShapeState& st = shapeOf(window);
    st.inputHeld = hold;
    xcb_connection_t* c = xcbConnection();
    if (hold || !std::exchange(st.inputStale, false) || !c || !st.blended || st.clickThrough) return;
    sendBatch();
    setInputShape(c, xcb_window_t(st.nativeId), st.region);
    xcb_flush(c);
}

void QtPlatform::clearArea(QWidget* window, const QVector<QRect>& windowRects) {
    xcb_connection_t* c = xcbConnection();
    if (!c || !window || windowRects.isEmpty() || !window->windowHandle()) return;
    const xcb_window_t w = nativeWindow(window);
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(size_t(windowRects.size()));
    for (const QRect& r : windowRects)
        rects.push_back(xcb_rectangle_t{int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
    if (m_batch && m_batch->held && m_batch->target == w) {
        m_batch->clears.insert(m_batch->clears.end(), rects.begin(), rects.end());
        return;
    }
    fillTightly(c, w, contextOf(c, w).gc, rects);
}

void QtPlatform::sendBatch() {
    xcb_connection_t* c = xcbConnection();
    if (!c || !m_batch) return;
    FrameBatch& b = *m_batch;
    // Held, the server takes no other client's request between the shape and its pictures, whenever the
    // requests reach it: a program reading the screen (or a compositor drawing it) never sees one without the
    // other.
    const bool whole = b.held && (b.window != XCB_WINDOW_NONE || !b.clears.empty()) && !b.puts.empty();
    if (whole) xcb_grab_server(c);
    if (b.window != XCB_WINDOW_NONE) {
        if (b.quiet) {
            const uint32_t mask = b.eventMask & ~uint32_t(XCB_EVENT_MASK_EXPOSURE);
            xcb_change_window_attributes(c, b.window, XCB_CW_EVENT_MASK, &mask);
        }
        if (b.blended) {
            if (b.switching) {
                // Shown whole from now on, transparent wherever the picture is not; uncovered parts clear by
                // themselves.
                const uint32_t transparent = 0;
                xcb_change_window_attributes(c, b.window, XCB_CW_BACK_PIXEL, &transparent);
                xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, b.window, 0, 0, XCB_PIXMAP_NONE);
                const xcb_rectangle_t all{0, 0, 0x7fff, 0x7fff};
                xcb_poly_fill_rectangle(c, b.window, b.gc, 1, &all);
            }
            xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_YX_BANDED, b.window, 0, 0,
                                 b.through ? 0 : uint32_t(b.full.size()), b.full.data());
        } else {
            if (b.switching) {
                // Without a compositor nothing blends: the server must not paint the transparent background over
                // what the outline uncovers.
                const uint32_t none = XCB_BACK_PIXMAP_NONE;
                xcb_change_window_attributes(c, b.window, XCB_CW_BACK_PIXMAP, &none);
                if (!b.through)
                    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, b.window, 0, 0, XCB_PIXMAP_NONE);
            }
            for (const auto* rects : {&b.kept, &b.full})
                if (rects == &b.full || !rects->empty())
                    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED,
                                         b.window, 0, 0, uint32_t(rects->size()), rects->data());
        }
        if (b.quiet) xcb_change_window_attributes(c, b.window, XCB_CW_EVENT_MASK, &b.eventMask);
        b.window = XCB_WINDOW_NONE;
    }
    if (!b.clears.empty()) fillTightly(c, b.target, contextOf(c, b.target).gc, b.clears);
    b.clears.clear();
    for (const FrameBatch::Put& p : b.puts)
        xcb_shm_put_image(c, p.window, p.gc, p.width, p.rows, 0, 0, p.width, p.rows, p.x, p.y, p.depth,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_shared->segment(), p.offset);
    b.puts.clear();
    b.held = false;
    if (m_shared) m_shared->release();
    if (whole) xcb_ungrab_server(c);
}

bool QtPlatform::isXwayland() {
    if (!m_xwayland) {
        xcb_connection_t* c = xcbConnection();
        // Newer servers say so with an extension; all of them name their outputs "XWAYLAND<n>".
        m_xwayland = c && hasExtension(c, "XWAYLAND");
        for (const QScreen* s : QGuiApplication::screens())
            if (s->name().startsWith(QLatin1String("XWAYLAND"))) m_xwayland = true;
    }
    return *m_xwayland;
}

bool QtPlatform::canReadDesktop() {
    return !isXwayland();
}

bool QtPlatform::focusFlickersOnPress() {
    return isXwayland();
}

void QtPlatform::takeKeyboard(QWidget* window, quint32 time) {
    xcb_connection_t* c = xcbConnection();
    if (!c || !window || !isXwayland()) return;
    if (!m_keyboardHold) {
        auto hold = std::make_unique<KeyboardHold>(c);
        QCoreApplication::instance()->installNativeEventFilter(hold.get());
        m_keyboardHold = std::move(hold);
    }
    static_cast<KeyboardHold*>(m_keyboardHold.get())->take(window, time);
}

void QtPlatform::releaseKeyboard(QWidget* window) {
    if (m_keyboardHold) static_cast<KeyboardHold*>(m_keyboardHold.get())->release(window);
}

bool QtPlatform::honoursInputShape() {
    return !isXwayland();
}

bool QtPlatform::isCompositing() {
    // The Wayland compositor blends every surface, Xwayland's windows among them.
    if (isXwayland()) return true;
    if (m_compositorWatch) return static_cast<const CompositorWatch*>(m_compositorWatch.get())->running();
    xcb_connection_t* c = xcbConnection();
    return c && CompositorWatch::ownerOf(c, atom(c, "_NET_WM_CM_S0")) != XCB_WINDOW_NONE;
}

void QtPlatform::watchCompositing(std::function<void()> changed) {
    xcb_connection_t* c = xcbConnection();
    if (!c) return;
    if (!m_compositorWatch) {
        auto watch = std::make_unique<CompositorWatch>(c);
        QCoreApplication::instance()->installNativeEventFilter(watch.get());
        m_compositorWatch = std::move(watch);
    }
    static_cast<CompositorWatch*>(m_compositorWatch.get())->setChanged(std::move(changed));
}

void QtPlatform::setClickThrough(QWidget* window, bool through) {
    if (!window) return;
    // A locked instrument is looked at while the user types elsewhere.
    if (through) releaseKeyboard(window);
    window->winId();
    xcb_connection_t* c = xcbConnection();
    if (!c) {
        window->setAttribute(Qt::WA_TransparentForMouseEvents, through);
        return;
    }
    ShapeState& st = shapeOf(window);
    st.clickThrough = through;
    if (m_batch && m_batch->window == xcb_window_t(st.nativeId)) m_batch->through = through;
    // An empty input shape takes no pointer events; no shape at all gives back the bounding one, which on a
    // blended window is all of it: there the input shape is the shape itself.
    const xcb_window_t id = nativeWindow(window);
    if (through) {
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0, 0, nullptr);
    } else if (st.blended && st.sent) {
        setInputShape(c, id, st.region);
    } else {
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_PIXMAP_NONE);
    }
    xcb_flush(c);
}

bool QtPlatform::setGlobalShortcut(QKeyCombination keys, std::function<void()> onPress) {
    if (!m_shortcut) m_shortcut = std::make_unique<GlobalShortcut>();
    delete m_portalShortcut;
    // A press may reach both the X grab and the desktop's portal: the other one's soon after is the same press.
    auto pressed = [this, onPress = std::move(onPress)](int source) {
        const quint32 now = milliseconds();
        if (source != m_lastShortcutSource && m_lastShortcutPress && now - m_lastShortcutPress < 300) return;
        m_lastShortcutSource = source;
        m_lastShortcutPress = now;
        if (onPress) onPress();
    };
    const bool grabbed = m_shortcut->set(keys, [pressed] { pressed(0); });
    if (keys == QKeyCombination() || !isXwayland()) return grabbed;
    // On a Wayland session the grab only hears keys while one of our X windows has the keyboard.
    const QString name = QKeySequence(keys).toString(QKeySequence::NativeText);
    m_portalShortcut = new PortalShortcut(
        QDBusConnection::sessionBus(), keys, [pressed] { pressed(1); },
        [name](PortalShortcut::Unbound why) {
            const char* text =
                why == PortalShortcut::Unbound::NotOffered
                    ? QT_TRANSLATE_NOOP("Startup", "Tarvel: this Wayland desktop grants programs no global shortcut, "
                                                   "so %1 locks the instrument only while Tarvel has the keyboard; "
                                                   "bind \"tarvel --toggle-lock\" to a key in the desktop's settings.")
                    : QT_TRANSLATE_NOOP("Startup", "Tarvel: the desktop's global shortcuts gave %1 no key, so it "
                                                   "locks the instrument only while Tarvel has the keyboard; bind "
                                                   "\"tarvel --toggle-lock\" to a key in the desktop's settings.");
            qWarning("%s", qPrintable(QCoreApplication::translate("Startup", text).arg(name)));
        },
        qApp);
    // The desktop keeps the key the user last gave the shortcut in its own settings.
    QObject::connect(m_portalShortcut, &PortalShortcut::bound, m_portalShortcut, [shortcut = m_portalShortcut, name] {
        if (shortcut->boundTrigger() == name) return;
        qWarning("%s",
                 qPrintable(QCoreApplication::translate("Startup", "Tarvel: the desktop locks the instrument with "
                                                                   "%1, as its shortcut settings say, not %2.")
                                .arg(shortcut->boundTrigger(), name)));
    });
    return true;
}

bool QtPlatform::isForeground(const QWidget* window) {
    if (m_keyboardHold && static_cast<const KeyboardHold*>(m_keyboardHold.get())->holds(window)) return true;
    return window && window->isActiveWindow();
}

bool QtPlatform::hasSystemTray() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtPlatform::putImage(QWidget* window, const QImage& image, const QRect& source, QPoint windowPos) {
    xcb_connection_t* c = xcbConnection();
    const QRect src = source.intersected(image.rect());
    if (!c || !window || src.isEmpty() || image.depth() != 32 || !window->windowHandle()) return;
    const xcb_window_t w = nativeWindow(window);
    const Context& context = contextOf(c, w);
    const uint32_t gc = context.gc;
    const uint8_t depth = context.depth;
    if (!m_shared) m_shared = std::make_unique<SharedPixels>(c, SharedPixelBytes);
    const size_t rowBytes = size_t(src.width()) * 4;
    if (m_shared->isReady() && rowBytes <= m_shared->capacity()) {
        const int rowsPerPut = int(std::min<size_t>(size_t(src.height()), m_shared->capacity() / rowBytes));
        for (int y = src.top(); y <= src.bottom(); y += rowsPerPut) {
            const int rows = std::min(rowsPerPut, src.bottom() + 1 - y);
            const bool held = m_batch && m_batch->held && m_batch->target == w;
            if (held) m_shared->hold();
            uint32_t offset = 0;
            uint8_t* to = m_shared->take(size_t(rows) * rowBytes, &offset);
            if (!to) {
                // A frame larger than the ring: what it holds goes first, whole or not.
                sendBatch();
                to = m_shared->take(size_t(rows) * rowBytes, &offset);
            }
            for (int k = 0; k < rows; ++k)
                std::memcpy(to + size_t(k) * rowBytes, image.constScanLine(y + k) + src.left() * 4, rowBytes);
            const FrameBatch::Put put{w,
                                      gc,
                                      uint16_t(src.width()),
                                      uint16_t(rows),
                                      int16_t(windowPos.x()),
                                      int16_t(windowPos.y() + (y - src.top())),
                                      depth,
                                      offset};
            if (held && m_batch->held)
                m_batch->puts.push_back(put);
            else
                xcb_shm_put_image(c, put.window, put.gc, put.width, put.rows, 0, 0, put.width, put.rows, put.x, put.y,
                                  put.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_shared->segment(), put.offset);
        }
        return;
    }
    sendBatch();
    // Requests have a size limit (in 4-byte units); a tall part goes in several.
    const size_t maxWords = xcb_get_maximum_request_length(c);
    const int rowsPerRequest = std::max<int>(1, int((maxWords - 8) / size_t(src.width())));
    const bool whole = src.left() == 0 && src.width() == image.width() && image.bytesPerLine() == image.width() * 4;
    for (int y = src.top(); y <= src.bottom(); y += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, src.bottom() + 1 - y);
        const uint8_t* data = image.constScanLine(y) + src.left() * 4;
        if (!whole) {
            // A part of the rows: gathered into one block, as the request carries rows back to back.
            m_rows.resize(size_t(rows) * size_t(src.width()));
            for (int k = 0; k < rows; ++k)
                std::memcpy(m_rows.data() + size_t(k) * size_t(src.width()),
                            image.constScanLine(y + k) + src.left() * 4, size_t(src.width()) * 4);
            data = reinterpret_cast<const uint8_t*>(m_rows.data());
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, gc, uint16_t(src.width()), uint16_t(rows),
                      int16_t(windowPos.x()), int16_t(windowPos.y() + (y - src.top())), 0, depth,
                      uint32_t(size_t(rows) * size_t(src.width()) * 4), data);
    }
}

void QtPlatform::flush() {
    sendBatch();
    if (xcb_connection_t* c = xcbConnection()) xcb_flush(c);
}
