/*
 * Asks an X server about windows over xcb, and can also close a window, copy screen pixels and
 * collect what was redrawn. Nearly all queries send a request and wait for its reply at once, so
 * each costs a round trip, and a missing reply, as for a window already gone, becomes an empty or
 * false result. Atoms are cached in both directions. The queries need the connection the
 * constructor opened, and damageSince reports something only after watchDamage has succeeded.
 */
#include "X11Client.h"

#include <xcb/damage.h>
#include <xcb/shape.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb allocates replies with malloc, so they have to go back through free, not delete.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

} // namespace

X11Client::X11Client(const QString& display) {
    m_c = xcb_connect(display.toLatin1().constData(), nullptr);
    // xcb_connect returns an object even when it fails, so the error check is what tells, and that
    // object still has to be disconnected to be freed.
    if (!m_c || xcb_connection_has_error(m_c)) {
        if (m_c) xcb_disconnect(m_c);
        m_c = nullptr;
        return;
    }
    // The first screen is taken, whatever screen number the display string names.
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    m_root = s->root;
    m_screen = QSize(s->width_in_pixels, s->height_in_pixels);
}

X11Client::~X11Client() {
    if (m_c) xcb_disconnect(m_c);
}

// Atoms keep their value as long as the server runs on, so a cached one does not go stale. The 0
// in the request has the server create the atom when it does not exist yet.
xcb_atom_t X11Client::atom(const char* name) {
    const QByteArray key(name);
    if (const auto it = m_atoms.constFind(key); it != m_atoms.cend()) return *it;
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr));
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    m_atoms.insert(key, a);
    return a;
}

QByteArray X11Client::atomName(xcb_atom_t a) {
    if (const auto it = m_names.constFind(a); it != m_names.cend()) return *it;
    Reply<xcb_get_atom_name_reply_t> r(xcb_get_atom_name_reply(m_c, xcb_get_atom_name(m_c, a), nullptr));
    const QByteArray name =
        r ? QByteArray(xcb_get_atom_name_name(r.get()), xcb_get_atom_name_name_length(r.get())) : QByteArray();
    m_names.insert(a, name);
    return name;
}

// The reply itself is not wanted. The server works through a connection's requests in order, so
// once it is here all the earlier ones have been processed.
void X11Client::sync() {
    free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
}

// The limit of 4096 counts 32-bit units, so at most 16384 bytes come back and a longer value is
// cut. A property that is not set has format 0 and so gives an empty array.
QByteArray X11Client::property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, int format) {
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, prop, type, 0, 4096), nullptr));
    if (!r || r->format != format) return {};
    // The length is in bytes already.
    return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                      xcb_get_property_value_length(r.get()));
}

bool X11Client::isViewable(xcb_window_t w) {
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr));
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Climbs to the ancestor that is a direct child of the root. For a client inside a window
// manager's frame the first pass moves to the frame, the second finds the root above it and
// returns the frame. The root itself has no parent and gives XCB_WINDOW_NONE.
xcb_window_t X11Client::topLevelOf(xcb_window_t w) {
    for (int depth = 0; depth < 16; ++depth) {
        Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, w), nullptr));
        if (!t || t->parent == XCB_WINDOW_NONE) return XCB_WINDOW_NONE;
        if (t->parent == m_root) return w;
        w = t->parent;
    }
    return XCB_WINDOW_NONE;
}

// Only siblings have a stacking order, so both windows are first traced to their top levels. Two
// windows within the same top level get equal indexes and count as not above.
bool X11Client::isStackedAbove(xcb_window_t upper, xcb_window_t lower) {
    const xcb_window_t a = topLevelOf(upper), b = topLevelOf(lower);
    Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr));
    if (!t || a == XCB_WINDOW_NONE || b == XCB_WINDOW_NONE) return false;
    // The root's children come bottom first.
    const xcb_window_t* children = xcb_query_tree_children(t.get());
    int ia = -1, ib = -1;
    for (int i = 0; i < xcb_query_tree_children_length(t.get()); ++i) {
        if (children[i] == a) ia = i;
        if (children[i] == b) ib = i;
    }
    return ia >= 0 && ib >= 0 && ia > ib;
}

// The result may also be XCB_INPUT_FOCUS_POINTER_ROOT, which is not a window.
xcb_window_t X11Client::focus() {
    Reply<xcb_get_input_focus_reply_t> f(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    return f ? f->focus : XCB_WINDOW_NONE;
}

// A window's own x and y are relative to its parent, which may be a frame, so its origin is
// translated to the root and only the size comes from the geometry.
QRect X11Client::rootGeometry(xcb_window_t w) {
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr));
    Reply<xcb_translate_coordinates_reply_t> t(
        xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, w, m_root, 0, 0), nullptr));
    if (!g || !t) return {};
    return QRect(t->dst_x, t->dst_y, g->width, g->height);
}

// Adds the window only if it is new to the list, carries this pid in _NET_WM_PID and is viewable.
// As windowsOf adds the managed windows first, one found again among the root's children keeps
// popup false.
void X11Client::addWindow(QList<ClientWindow>& out, xcb_window_t w, qint64 pid, bool popup) {
    for (const ClientWindow& known : out)
        if (known.id == w) return;
    const QByteArray pidValue = property(w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32);
    if (pidValue.size() != 4 || qint64(*reinterpret_cast<const quint32*>(pidValue.constData())) != pid) return;
    if (!isViewable(w)) return;
    ClientWindow cw;
    cw.id = w;
    cw.popup = popup;
    cw.title = QString::fromUtf8(property(w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8));
    const QByteArray types = property(w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32);
    if (types.size() >= 4) {
        // Only the first type listed is used. The prefix is 20 characters long, so
        // "_NET_WM_WINDOW_TYPE_DIALOG" becomes "DIALOG".
        QByteArray name = atomName(*reinterpret_cast<const xcb_atom_t*>(types.constData()));
        cw.type = name.startsWith("_NET_WM_WINDOW_TYPE_") ? name.mid(20) : name;
    }
    cw.geometry = rootGeometry(w);
    out.append(cw);
}

QList<ClientWindow> X11Client::windowsOf(qint64 pid) {
    QList<ClientWindow> out;
    // Managed windows, as the window manager lists them.
    const QByteArray clients = property(m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32);
    // Each id takes four bytes: a 12-byte value lists three windows.
    for (qsizetype i = 0; i + 4 <= clients.size(); i += 4)
        addWindow(out, *reinterpret_cast<const xcb_window_t*>(clients.constData() + i), pid, false);
    // Popups and tooltips bypass the window manager and sit straight on the root window.
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr));
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            Reply<xcb_get_window_attributes_reply_t> a(
                xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, children[i]), nullptr));
            // Frames of the window manager are normally not override-redirect, so they are passed
            // over here; their clients came from the list above.
            if (a && a->override_redirect) addWindow(out, children[i], pid, true);
        }
    }
    return out;
}

QList<QRect> X11Client::shapeOnRoot(xcb_window_t w) {
    QList<QRect> out;
    const QRect at = rootGeometry(w);
    Reply<xcb_shape_get_rectangles_reply_t> r(
        xcb_shape_get_rectangles_reply(m_c, xcb_shape_get_rectangles(m_c, w, XCB_SHAPE_SK_BOUNDING), nullptr));
    if (!r || at.isNull()) return out;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(r.get());
    const QRect screen(QPoint(0, 0), m_screen);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(r.get()); ++i) {
        // The shape's rectangles are relative to the window: one at (5, 5) in a window at (100,
        // 50) lands at (105, 55).
        const QRect rect = QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height).translated(at.topLeft());
        // Only what lies on the screen can be pointed at.
        const QRect seen = rect.intersected(screen);
        if (!seen.isEmpty()) out.append(seen);
    }
    return out;
}

QList<QRect> X11Client::heldShot(xcb_window_t w, const QRect& area, QImage* pixels) {
    // While the server is grabbed no other client's requests are handled, so the shape and the
    // pixels belong to the same moment.
    xcb_grab_server(m_c);
    const QList<QRect> shape = shapeOnRoot(w);
    Reply<xcb_get_image_reply_t> r(
        xcb_get_image_reply(m_c,
                            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(area.x()), int16_t(area.y()),
                                          uint16_t(area.width()), uint16_t(area.height()), ~0u),
                            nullptr));
    xcb_ungrab_server(m_c);
    // The ungrab may still sit in xcb's output buffer; without the flush the other clients could
    // stay frozen.
    xcb_flush(m_c);
    *pixels = QImage();
    // Four bytes a pixel are expected, so a 100 x 50 area needs 20000. The top byte carries no
    // dependable alpha, so each pixel is made opaque. In other cases pixels stays a null image.
    if (r && r->depth >= 24 && xcb_get_image_data_length(r.get()) >= area.width() * area.height() * 4) {
        QImage image(area.size(), QImage::Format_ARGB32);
        const auto* from = reinterpret_cast<const quint32*>(xcb_get_image_data(r.get()));
        for (int y = 0; y < area.height(); ++y) {
            auto* to = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < area.width(); ++x)
                to[x] = from[size_t(y) * size_t(area.width()) + size_t(x)] | 0xff000000u;
        }
        *pixels = image;
    }
    return shape;
}

void X11Client::requestClose(xcb_window_t w) {
    // What wmctrl -c sends: the window manager closes the window as its close button would.
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = atom("_NET_CLOSE_WINDOW");
    ev.data.data32[0] = XCB_CURRENT_TIME;
    ev.data.data32[1] = 2; // from a pager or tool, as the user's own request
    // The message goes to the root, with the masks a window manager listens on there; ev.window
    // says which window is meant.
    xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(m_c);
}

bool X11Client::watchDamage(xcb_window_t w) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(m_c, &xcb_damage_id);
    if (!ext || !ext->present) return false;
    // Both extensions expect a client to announce its version before it uses them. The replies
    // only need freeing.
    free(xcb_xfixes_query_version_reply(m_c, xcb_xfixes_query_version(m_c, 5, 0), nullptr));
    free(xcb_damage_query_version_reply(m_c, xcb_damage_query_version(m_c, 1, 1), nullptr));
    m_damage = xcb_generate_id(m_c);
    // At this level the server notifies when the damage goes from empty to non-empty, not for
    // every drawing; the area itself builds up on the server.
    xcb_damage_create(m_c, m_damage, w, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    m_damaged = xcb_generate_id(m_c);
    xcb_xfixes_create_region(m_c, m_damaged, 0, nullptr);
    // Once this returns the server is recording, so whatever is drawn afterwards is counted.
    sync();
    return true;
}

QRegion X11Client::damageSince() {
    if (!m_damage) return {};
    // Moves all the damage recorded so far into m_damaged, replacing what was there, and clears
    // the record. Each call therefore returns what was drawn since the one before, in the watched
    // window's own coordinates.
    xcb_damage_subtract(m_c, m_damage, XCB_NONE, m_damaged);
    Reply<xcb_xfixes_fetch_region_reply_t> r(
        xcb_xfixes_fetch_region_reply(m_c, xcb_xfixes_fetch_region(m_c, m_damaged), nullptr));
    QRegion out;
    if (!r) return out;
    const xcb_rectangle_t* rects = xcb_xfixes_fetch_region_rectangles(r.get());
    for (int i = 0; i < xcb_xfixes_fetch_region_rectangles_length(r.get()); ++i)
        out += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    // The notifications the server sent meanwhile are of no use here.
    while (xcb_generic_event_t* ev = xcb_poll_for_event(m_c)) free(ev);
    return out;
}
