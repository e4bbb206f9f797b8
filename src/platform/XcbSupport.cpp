/*
 * Wraps the small X11 queries the program makes over Qt's own connection, and settles at startup
 * which Qt platform to load. The choice works from environment values passed in as arguments, and
 * a separate check opens a trial connection to tell whether the X display answers. The query
 * helpers wait for the server's reply and turn a failed one into a none or false value.
 */
#include "XcbSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <cstring>

xcb_connection_t* xcbConnection() {
    if (auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return x11->connection();
    return nullptr;
}

// The 0 lets the server create a name it lacks, so XCB_ATOM_NONE comes back only when the request
// fails.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

// Without a window handle, winId() makes the widget native to obtain an id.
xcb_window_t nativeWindow(QWidget* w) {
    QWindow* h = w->windowHandle();
    return xcb_window_t(h ? h->winId() : w->winId());
}

xcb_window_t rootOf(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.data ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

bool hasExtension(xcb_connection_t* c, const char* name) {
    auto* ext = xcb_query_extension_reply(c, xcb_query_extension(c, uint16_t(std::strlen(name)), name), nullptr);
    const bool present = ext && ext->present;
    free(ext);
    return present;
}

namespace {

// Qt tries the platforms QT_QPA_PLATFORM lists in turn ("xcb", "wayland;xcb", "xcb:option=value"); without
// it, the X11 one.
QByteArray firstPlatform(const QByteArray& platformName) {
    // For "xcb:option=value;wayland" this gives "xcb"; an empty input still splits into one empty
    // element, so constFirst() holds.
    return platformName.split(';').constFirst().split(':').constFirst().trimmed();
}

bool startsOnX11(const QByteArray& platformName) {
    const QByteArray first = firstPlatform(platformName);
    return first.isEmpty() || first == "xcb";
}

} // namespace

PlatformChoice choosePlatform(const QByteArray& platformName, const QByteArray& waylandDisplay,
                              const QByteArray& sessionType, const std::function<bool()>& hasLayerShell) {
    const bool waylandSession = !waylandDisplay.isEmpty() || sessionType.trimmed().toLower() == "wayland";
    const QByteArray first = firstPlatform(platformName);
    // "wayland", "wayland-egl" and the like, often set for the whole session.
    if (first.isEmpty() || first.startsWith("wayland")) {
        // The layer shell is asked about only when a Wayland display is named, as the probe has to
        // reach one.
        const bool overlay = !waylandDisplay.isEmpty() && hasLayerShell && hasLayerShell();
        return {"xcb", waylandSession && !overlay, overlay};
    }
    // Another platform named first is kept: the empty name asks for no change.
    return {{}, waylandSession && first == "xcb", false};
}

std::optional<QString> x11DisplayProblem(const QByteArray& platformName, const QByteArray& display) {
    if (!startsOnX11(platformName)) return std::nullopt;
    if (display.isEmpty()) return QCoreApplication::translate("Startup", "DISPLAY is not set.");
    // The same connection Qt's X11 platform would open.
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    // xcb_connect returns an object even on failure, so the error is read before xcb_disconnect
    // frees it.
    const int error = xcb_connection_has_error(c);
    xcb_disconnect(c);
    if (!error) return std::nullopt;
    const QString name = QString::fromLocal8Bit(display);
    if (error == XCB_CONN_CLOSED_PARSE_ERR)
        return QCoreApplication::translate("Startup", "DISPLAY \"%1\" names no display.").arg(name);
    return QCoreApplication::translate("Startup", "the display \"%1\" named by DISPLAY could not be opened.").arg(name);
}
