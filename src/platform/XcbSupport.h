#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <xcb/xcb.h>

class QWidget;

// Why the X11 display cannot be used, said for the terminal; nothing when it can be, or when `platformName` (as
// QT_QPA_PLATFORM gives it) asks for another of Qt's platforms first. `display` is DISPLAY's value. Asked before
// Qt starts, which would abort with advice to reinstall.
std::optional<QString> x11DisplayProblem(const QByteArray& platformName, const QByteArray& display);

// Which of Qt's platforms the program starts on, and how its instrument shows. It draws through X11: on a
// Wayland session it goes through Xwayland rather than let Qt take its Wayland plugin, on which no instrument
// could show; where the compositor has a layer shell, the instrument is its overlay instead, the rest going
// through Xwayland. Other platforms a developer names (offscreen, minimal), or xcb named on a Wayland session,
// are left to Qt.
struct PlatformChoice {
    QByteArray platform;          // the value for QT_QPA_PLATFORM; empty: the one given stays
    bool throughXwayland = false; // on a Wayland session, through its X server
    bool waylandOverlay = false;  // the instrument as the Wayland compositor's overlay
    bool operator==(const PlatformChoice&) const = default;
};
// From QT_QPA_PLATFORM, WAYLAND_DISPLAY and XDG_SESSION_TYPE; `hasLayerShell` asks the compositor, only when
// its answer matters.
PlatformChoice choosePlatform(const QByteArray& platformName, const QByteArray& waylandDisplay,
                              const QByteArray& sessionType, const std::function<bool()>& hasLayerShell);

// The X connection Qt drives, or null when the program is not on X11 (offscreen tests).
xcb_connection_t* xcbConnection();
xcb_atom_t atom(xcb_connection_t* c, const char* name);
// The widget's own winId() can go stale when Qt re-creates the native window behind it; the QWindow's is live.
xcb_window_t nativeWindow(QWidget* w);
xcb_window_t rootOf(xcb_connection_t* c);
bool hasExtension(xcb_connection_t* c, const char* name);
