// The floor a drag is measured against: a window over the whole desktop that, on each pointer motion, clears the
// line it drew last and draws a thick one from the pivot to the pointer with core X requests, then flushes.
// Showing a drag costs no program less; drag_latency times it as it times Tarvel. Prints "ready" once shown.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr uint32_t DesktopColor = 0x336699; // the bench's desktop, so the window looks like it
constexpr uint32_t LineColor = 0xe01b1b;    // slide A's colour
constexpr uint32_t LineWidth = 20;

struct Floor {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t line = 0, clear = 0;
    xcb_point_t pivot{0, 0}, end{0, 0};
    bool drawn = false;
};

xcb_gcontext_t lineContext(const Floor& f, uint32_t color) {
    const xcb_gcontext_t gc = xcb_generate_id(f.c);
    const uint32_t values[] = {color, LineWidth, XCB_CAP_STYLE_BUTT};
    xcb_create_gc(f.c, gc, f.window, XCB_GC_FOREGROUND | XCB_GC_LINE_WIDTH | XCB_GC_CAP_STYLE, values);
    return gc;
}

// Override-redirect, as Tarvel's instrument window is: no window manager places, frames or stacks it, and a
// compositor still redirects it like any other top-level window. Opaque, in the root's visual: the least a
// compositor can be asked to do for a window.
bool createWindow(Floor& f) {
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(f.c)).data;
    f.window = xcb_generate_id(f.c);
    const uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
    const uint32_t values[] = {DesktopColor, 1,
                               XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS |
                                   XCB_EVENT_MASK_BUTTON_RELEASE};
    xcb_create_window(f.c, XCB_COPY_FROM_PARENT, f.window, s->root, 0, 0, s->width_in_pixels, s->height_in_pixels, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, mask, values);
    const char name[] = "Tarvel bench floor";
    xcb_change_property(f.c, XCB_PROP_MODE_REPLACE, f.window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(std::strlen(name)), name);
    f.line = lineContext(f, LineColor);
    f.clear = lineContext(f, DesktopColor);
    xcb_map_window(f.c, f.window);
    xcb_generic_error_t* error = xcb_request_check(f.c, xcb_no_operation_checked(f.c));
    const bool ok = error == nullptr;
    std::free(error);
    return ok;
}

void drawTo(Floor& f, xcb_point_t pointer) {
    if (f.drawn) {
        const xcb_point_t old[] = {f.pivot, f.end};
        xcb_poly_line(f.c, XCB_COORD_MODE_ORIGIN, f.window, f.clear, 2, old);
    }
    f.end = pointer;
    const xcb_point_t now[] = {f.pivot, f.end};
    xcb_poly_line(f.c, XCB_COORD_MODE_ORIGIN, f.window, f.line, 2, now);
    f.drawn = true;
    xcb_flush(f.c);
}

bool parsePivot(const char* text, xcb_point_t& pivot) {
    char* end = nullptr;
    const long x = std::strtol(text, &end, 10);
    if (end == text || *end != ',') return false;
    const char* rest = end + 1;
    const long y = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0' || x < -32768 || x > 32767 || y < -32768 || y > 32767) return false;
    pivot = xcb_point_t{int16_t(x), int16_t(y)};
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Floor f;
    if (argc != 3 || std::string(argv[1]) != "--pivot" || !parsePivot(argv[2], f.pivot)) {
        std::fprintf(stderr, "usage: floor_window --pivot X,Y\n");
        return 2;
    }
    f.c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(f.c) || !createWindow(f)) {
        std::fprintf(stderr, "floor_window: cannot open its window\n");
        return 1;
    }
    bool ready = false;
    while (xcb_generic_event_t* e = xcb_wait_for_event(f.c)) {
        // Only the last of the motions waiting counts, as in any program that keeps up.
        std::optional<xcb_point_t> pointer;
        bool exposed = false;
        for (; e; e = xcb_poll_for_event(f.c)) {
            const uint8_t type = e->response_type & 0x7f;
            if (type == XCB_MOTION_NOTIFY) {
                const auto* m = reinterpret_cast<xcb_motion_notify_event_t*>(e);
                pointer = xcb_point_t{m->event_x, m->event_y};
            }
            exposed |= type == XCB_EXPOSE && reinterpret_cast<xcb_expose_event_t*>(e)->count == 0;
            std::free(e);
        }
        // What an exposure cleared is drawn again.
        if (exposed && f.drawn && !pointer) pointer = f.end;
        if (pointer) drawTo(f, *pointer);
        if (exposed && !ready) {
            xcb_flush(f.c);
            std::printf("ready\n");
            std::fflush(stdout);
            ready = true;
        }
    }
    xcb_disconnect(f.c);
    return 0;
}
