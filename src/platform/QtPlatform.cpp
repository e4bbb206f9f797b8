#include "QtPlatform.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDebug>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <ctime>
#include <vector>

namespace {

xcb_connection_t* xcbConnection() {
    if (auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return x11->connection();
    return nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

// The widget's own winId() can go stale when Qt re-creates the native window behind it; the QWindow's is live.
xcb_window_t nativeWindow(QWidget* w) {
    QWindow* h = w->windowHandle();
    return xcb_window_t(h ? h->winId() : w->winId());
}

xcb_window_t rootOf(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.data ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// Adds atoms to _NET_WM_STATE of an unmapped window, keeping the ones already there.
void addNetWmState(xcb_connection_t* c, xcb_window_t w, const std::vector<xcb_atom_t>& add) {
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
    for (xcb_atom_t a : add)
        if (a != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), a) == atoms.end()) atoms.push_back(a);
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

} // namespace

QPoint QtPlatform::cursorPos() {
    return QCursor::pos();
}

void QtPlatform::setCursorPos(QPoint screenPos) {
    QCursor::setPos(screenPos);
}

Qt::KeyboardModifiers QtPlatform::keyboardModifiers() {
    return QGuiApplication::queryKeyboardModifiers();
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

QRect QtPlatform::virtualDesktop() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->virtualGeometry() : QRect(0, 0, 640, 480);
}

QList<QRect> QtPlatform::monitors() {
    QList<QRect> out;
    for (QScreen* s : QGuiApplication::screens()) out.append(s->geometry());
    return out;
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

void QtPlatform::messageBox(const QString& text, const QString& caption, MessageIcon icon) {
    // Warnings reach a terminal too, where one started the program.
    if (icon == MessageIcon::Warning || icon == MessageIcon::Error)
        qWarning().noquote() << caption + QStringLiteral(": ") + text.simplified();
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::None:
        break;
    }
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

void QtPlatform::requestQuit() {
    // Queued, so that it also works before the event loop has started.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void QtPlatform::prepareToolWindow(QWidget* window) {
    xcb_connection_t* c = xcbConnection();
    if (!c || !window) return;
    window->winId();
    const xcb_window_t w = nativeWindow(window);
    const xcb_atom_t skipTaskbar = atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                     skipPager = atom(c, "_NET_WM_STATE_SKIP_PAGER");
    if (!window->isVisible()) {
        // Window managers drop these on unmap, so they are written before every show.
        addNetWmState(c, w, {skipTaskbar, skipPager});
    } else {
        sendNetWmState(c, w, true, skipTaskbar, skipPager);
    }
    xcb_flush(c);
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
    sendNetWmState(c, nativeWindow(window), onTop, atom(c, "_NET_WM_STATE_ABOVE"), XCB_ATOM_NONE);
    xcb_flush(c);
}

void QtPlatform::setWindowShape(QWidget* window, const Region& region) {
    if (!window) return;
    window->winId();
    xcb_connection_t* c = xcbConnection();
    const quintptr id = c ? nativeWindow(window) : window->winId();
    ShapeState& st = m_shapes[window];
    if (st.window != window) st = ShapeState{window, 0, Region(), false};
    if (st.sent && st.nativeId == id && st.region == region) return;
    st.nativeId = id;
    st.region = region;
    st.sent = true;
    ++m_shapesSent;

    if (!c) {
        // Not on X11 (offscreen tests): Qt's mask keeps the same meaning.
        window->setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : QRegion(region.boundingRect()));
        return;
    }
    // The shape goes straight to the window, so Qt keeps painting through one rectangle. The input shape
    // follows the bounding shape, so clicks outside the instrument reach the windows below.
    const QVector<QRect> rects = region.rects();
    std::vector<xcb_rectangle_t> xr;
    xr.reserve(size_t(rects.size()));
    for (const QRect& r : rects)
        xr.push_back(xcb_rectangle_t{int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED, xcb_window_t(id), 0,
                         0, uint32_t(xr.size()), xr.data());
    xcb_flush(c);
}

bool QtPlatform::isForeground(const QWidget* window) {
    return window && window->isActiveWindow();
}

bool QtPlatform::hasSystemTray() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}
