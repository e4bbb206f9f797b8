#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>
#include <QString>

#include <xcb/xcb.h>

// What the window manager knows of one top-level window of a program.
struct ClientWindow {
    xcb_window_t id = 0;
    QString title;
    QByteArray type;    // the end of its _NET_WM_WINDOW_TYPE, e.g. "DIALOG", "POPUP_MENU", "UTILITY"
    QRect geometry;     // on the root window
    bool popup = false; // bypasses the window manager, as menus and tooltips do
};

// The test's own connection to an X display, for questions a test asks many times a second, where starting a
// tool each time would cost more than the answer: which windows a program shows, and where its window is shaped.
class X11Client {
public:
    explicit X11Client(const QString& display);
    ~X11Client();
    X11Client(const X11Client&) = delete;
    X11Client& operator=(const X11Client&) = delete;

    bool ok() const { return m_c != nullptr; }
    xcb_connection_t* connection() const { return m_c; }
    xcb_window_t root() const { return m_root; }
    QSize screenSize() const { return m_screen; }
    xcb_atom_t atom(const char* name);
    // A round trip: everything sent before has been handled by the server.
    void sync();

    // The viewable windows of the process `pid`, managed ones and popups alike.
    QList<ClientWindow> windowsOf(qint64 pid);
    bool isViewable(xcb_window_t w);
    // Whether `upper` (or the frame around it) is stacked above `lower` (or its frame) among the root's children.
    bool isStackedAbove(xcb_window_t upper, xcb_window_t lower);
    // The window that has the keyboard.
    xcb_window_t focus();
    // The window's bounding shape on the root window, one rectangle per run; empty when it shows nothing.
    QList<QRect> shapeOnRoot(xcb_window_t w);
    // With the server held, so that no client draws in between: the window's bounding shape on the root
    // (as shapeOnRoot()) and what the screen shows in `area`, opaque ARGB32.
    QList<QRect> heldShot(xcb_window_t w, const QRect& area, QImage* pixels);
    // Asks the window manager to close the window, as its close command does.
    void requestClose(xcb_window_t w);
    // Starts gathering what the server reports as changed in the window's pictures, as a compositor hears it;
    // damageSince() answers with all of it (window coordinates) and starts again. False without the extension.
    bool watchDamage(xcb_window_t w);
    QRegion damageSince();

private:
    QByteArray property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, int format);
    QByteArray atomName(xcb_atom_t a);
    QRect rootGeometry(xcb_window_t w);
    xcb_window_t topLevelOf(xcb_window_t w);
    void addWindow(QList<ClientWindow>& out, xcb_window_t w, qint64 pid, bool popup);

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    uint32_t m_damage = 0, m_damaged = 0; // the damage object and the region it is taken into
    QSize m_screen;
    QHash<QByteArray, xcb_atom_t> m_atoms;
    QHash<xcb_atom_t, QByteArray> m_names;
};
