#pragma once

#include <xcb/xcb.h>

class QWidget;

// The X connection Qt drives, or null when the program is not on X11 (offscreen tests).
xcb_connection_t* xcbConnection();
xcb_atom_t atom(xcb_connection_t* c, const char* name);
// The widget's own winId() can go stale when Qt re-creates the native window behind it; the QWindow's is live.
xcb_window_t nativeWindow(QWidget* w);
xcb_window_t rootOf(xcb_connection_t* c);
