#pragma once

#include <QPoint>
#include <QRect>

#include "core/Region.h"

// Where the instrument's window lies on the screen. The program works in desktop coordinates: pixels from
// the virtual desktop's top-left corner, as the options store the instrument's place. The window's own
// pixels start wherever the window really is, which need not be that corner (a window that follows the
// instrument, or one a window manager moved). Every translation between the three goes through here.
class WindowPlacement {
public:
    WindowPlacement() = default;
    // `desktop` is the virtual desktop's corner, `window` the window's, both in screen coordinates.
    WindowPlacement(QPoint desktop, QPoint window) : m_desktop(desktop), m_window(window) {}

    QPoint desktopOrigin() const { return m_desktop; }
    QPoint windowOrigin() const { return m_window; }

    QPoint toScreen(QPoint desktopPos) const { return desktopPos + m_desktop; }
    QRect toScreen(const QRect& desktopRect) const { return desktopRect.translated(m_desktop); }
    QPoint fromScreen(QPoint screenPos) const { return screenPos - m_desktop; }

    QPoint toWindow(QPoint desktopPos) const { return desktopPos - offset(); }
    QRect toWindow(const QRect& desktopRect) const { return desktopRect.translated(-offset()); }
    Region toWindow(const Region& desktopRegion) const;
    QPoint fromWindow(QPoint windowPos) const { return windowPos + offset(); }
    QRect fromWindow(const QRect& windowRect) const { return windowRect.translated(offset()); }
    Region fromWindow(const Region& windowRegion) const;

    bool operator==(const WindowPlacement& o) const { return m_desktop == o.m_desktop && m_window == o.m_window; }
    bool operator!=(const WindowPlacement& o) const { return !(*this == o); }

private:
    // Where the window's corner lies in desktop coordinates.
    QPoint offset() const { return m_window - m_desktop; }

    QPoint m_desktop;
    QPoint m_window;
};
