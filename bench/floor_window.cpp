// The floor a drag is measured against: a window over the whole desktop that, on each pointer motion, clears the
// line it drew last and draws a thick one from the pivot to the pointer with core X requests, then flushes.
// Showing a drag costs no program less; drag_latency times it as it times Tarvel. Prints "ready" once shown.
//
// With --shaped the window is cut, as Tarvel's is without a compositor, to a disc around the pivot and two
// slides: one toward the pointer, one standing still. Like Tarvel's it has an alpha channel, so that the X server
// keeps its pixels; each motion sends the new outline the way Tarvel does (first the bands both outlines share,
// then the new one) and fills the window with slide A's colour in one request: what the X server itself takes to
// follow a turning outline.
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t DesktopColor = 0x336699; // the bench's desktop, so the window looks like it
constexpr uint32_t LineColor = 0xe01b1b;    // slide A's colour
constexpr uint32_t LineWidth = 20;
constexpr double BaseRadius = 150;       // about the default skin's base
constexpr int CoreRows = 32;             // the bands of the shared outline, as Tarvel makes them
constexpr double StillSlideDegrees = 60; // slide B below the horizontal, as the bench sets it

using Spans = std::vector<std::pair<int, int>>; // [from, to) along one row
using Outline = std::vector<Spans>;             // one per row of the screen

struct Floor {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t line = 0, clear = 0;
    xcb_point_t pivot{0, 0}, end{0, 0};
    bool drawn = false;
    // Shaped: the slides' length (0: to the pointer) and the outline last sent. The moving slide starts toward
    // the point to be pressed (`end`), so that the press lands on it. The next outline, the core and the
    // rectangles are made in room kept from move to move: the floor should cost its own process next to nothing.
    bool shaped = false;
    double length = 0;
    Outline outline, next, core;
    Spans common, narrowed;
    std::vector<xcb_rectangle_t> rects;
    int width = 0, height = 0;
};

// The pixel centres of row y within a slide from `from` along the unit vector (ux, uy), `length` long.
void addSlideSpan(Spans& row, int y, xcb_point_t from, double ux, double uy, double length, int screenWidth) {
    // Along: 0 <= (x - px) ux + (y - py) uy <= length; across: |-(x - px) uy + (y - py) ux| <= LineWidth / 2.
    double lo = -1e9, hi = 1e9;
    const double dy = y + 0.5 - from.y;
    const auto within = [&](double a, double b, double min, double max) { // min <= a * dx + b <= max
        if (std::abs(a) < 1e-12) {
            if (b < min || b > max) hi = lo - 1;
            return;
        }
        double l = (min - b) / a, h = (max - b) / a;
        if (l > h) std::swap(l, h);
        lo = std::max(lo, l), hi = std::min(hi, h);
    };
    within(ux, dy * uy, 0, length);
    within(-uy, dy * ux, -double(LineWidth) / 2, double(LineWidth) / 2);
    const int x0 = std::max(0, int(std::ceil(from.x + lo - 0.5))),
              x1 = std::min(screenWidth, int(std::floor(from.x + hi - 0.5)) + 1);
    if (x0 < x1) row.emplace_back(x0, x1);
}

void outlineOf(const Floor& f, xcb_point_t pointer, Outline& rows) {
    rows.resize(size_t(f.height));
    double ax = pointer.x - f.pivot.x, ay = pointer.y - f.pivot.y;
    const double reach = std::hypot(ax, ay);
    if (reach < 1)
        ax = 1, ay = 0;
    else
        ax /= reach, ay /= reach;
    const double length = f.length > 0 ? f.length : reach + LineWidth;
    const double still = StillSlideDegrees * M_PI / 180, bx = std::cos(still), by = std::sin(still);
    const double stillLength = f.length > 0 ? f.length : 300; // slide B: as the bench's short slides, or as A
    for (int y = 0; y < f.height; ++y) {
        Spans& row = rows[size_t(y)];
        row.clear();
        const double dy = y + 0.5 - f.pivot.y;
        if (std::abs(dy) < BaseRadius) {
            const int h = int(std::sqrt(BaseRadius * BaseRadius - dy * dy));
            const int from = std::max(0, f.pivot.x - h), to = std::min(f.width, f.pivot.x + h);
            if (from < to) row.emplace_back(from, to);
        }
        addSlideSpan(row, y, f.pivot, ax, ay, length, f.width);
        addSlideSpan(row, y, f.pivot, bx, by, stillLength, f.width);
        std::sort(row.begin(), row.end());
        size_t merged = 0;
        for (const auto& span : row) {
            if (merged > 0 && span.first <= row[merged - 1].second)
                row[merged - 1].second = std::max(row[merged - 1].second, span.second);
            else
                row[merged++] = span;
        }
        row.resize(merged);
    }
}

// Rows alike go into one band, as the SHAPE extension wants them (YX-banded).
void rectanglesOf(const Outline& rows, std::vector<xcb_rectangle_t>& out) {
    out.clear();
    for (size_t y = 0; y < rows.size();) {
        size_t next = y + 1;
        while (next < rows.size() && rows[next] == rows[y]) ++next;
        for (const auto& [from, to] : rows[y])
            out.push_back({int16_t(from), int16_t(y), uint16_t(to - from), uint16_t(next - y)});
        y = next;
    }
}

// What both outlines hold over every row of each band of CoreRows rows.
// What the last and the next outline both hold over every row of each band of CoreRows rows, into f.core.
void sharedCore(Floor& f) {
    const Outline &a = f.outline, &b = f.next;
    f.core.resize(a.size());
    for (size_t band = 0; band < a.size(); band += CoreRows) {
        f.common.assign(1, {0, 1 << 30});
        const size_t end = std::min(a.size(), band + CoreRows);
        for (size_t y = band; y < end && !f.common.empty(); ++y)
            for (const Outline* o : {&a, &b}) {
                f.narrowed.clear();
                for (const auto& p : f.common)
                    for (const auto& q : (*o)[y])
                        if (std::max(p.first, q.first) < std::min(p.second, q.second))
                            f.narrowed.emplace_back(std::max(p.first, q.first), std::min(p.second, q.second));
                std::swap(f.common, f.narrowed);
            }
        for (size_t y = band; y < end; ++y) f.core[y].assign(f.common.begin(), f.common.end());
    }
}

void setShape(Floor& f, const Outline& outline) {
    rectanglesOf(outline, f.rects);
    xcb_shape_rectangles(f.c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED, f.window, 0, 0,
                         uint32_t(f.rects.size()), f.rects.data());
}

// A visual with an alpha channel, as Tarvel's window has; 0 when there is none.
xcb_visualid_t alphaVisual(const xcb_screen_t* s) {
    for (auto d = xcb_screen_allowed_depths_iterator(s); d.rem; xcb_depth_next(&d))
        if (d.data->depth == 32)
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) return v.data->visual_id;
    return 0;
}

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
    const uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS |
                            XCB_EVENT_MASK_BUTTON_RELEASE;
    if (f.shaped) {
        const xcb_visualid_t visual = alphaVisual(s);
        if (!visual) return false;
        const xcb_colormap_t colormap = xcb_generate_id(f.c);
        xcb_create_colormap(f.c, XCB_COLORMAP_ALLOC_NONE, colormap, s->root, visual);
        const uint32_t mask =
            XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
        const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, 1, events, colormap};
        xcb_create_window(f.c, 32, f.window, s->root, 0, 0, s->width_in_pixels, s->height_in_pixels, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, visual, mask, values);
    } else {
        const uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
        const uint32_t values[] = {DesktopColor, 1, events};
        xcb_create_window(f.c, XCB_COPY_FROM_PARENT, f.window, s->root, 0, 0, s->width_in_pixels, s->height_in_pixels,
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, mask, values);
    }
    f.width = s->width_in_pixels;
    f.height = s->height_in_pixels;
    if (f.shaped) {
        outlineOf(f, f.end, f.outline);
        setShape(f, f.outline);
    }
    const char name[] = "Tarvel bench floor";
    xcb_change_property(f.c, XCB_PROP_MODE_REPLACE, f.window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(std::strlen(name)), name);
    f.line = lineContext(f, 0xff000000u | LineColor);
    f.clear = lineContext(f, 0xff000000u | DesktopColor);
    xcb_map_window(f.c, f.window);
    xcb_generic_error_t* error = xcb_request_check(f.c, xcb_no_operation_checked(f.c));
    const bool ok = error == nullptr;
    std::free(error);
    return ok;
}

void drawTo(Floor& f, xcb_point_t pointer) {
    if (f.shaped) {
        outlineOf(f, pointer, f.next);
        sharedCore(f);
        setShape(f, f.core);
        setShape(f, f.next);
        std::swap(f.outline, f.next);
        f.end = pointer;
        const xcb_rectangle_t all{0, 0, uint16_t(f.width), uint16_t(f.height)};
        xcb_poly_fill_rectangle(f.c, f.window, f.line, 1, &all);
        xcb_flush(f.c);
        return;
    }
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

bool parsePoint(const char* text, xcb_point_t& pivot) {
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
    bool usage = argc < 3 || std::string(argv[1]) != "--pivot" || !parsePoint(argv[2], f.pivot);
    for (int i = 3; !usage && i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--shaped") {
            f.shaped = true;
        } else if (arg == "--toward" && i + 1 < argc) {
            usage = !parsePoint(argv[++i], f.end);
        } else if (arg == "--length" && i + 1 < argc) {
            char* end = nullptr;
            f.length = std::strtod(argv[++i], &end);
            usage = *end != '\0' || !(f.length > 0);
        } else {
            usage = true;
        }
    }
    if (usage) {
        std::fprintf(stderr, "usage: floor_window --pivot X,Y [--shaped --toward X,Y [--length PIXELS]]\n");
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
        if (exposed && (f.drawn || f.shaped) && !pointer) pointer = f.end;
        if (pointer) drawTo(f, *pointer);
        if (exposed && !ready) {
            xcb_flush(f.c);
            std::printf("ready\n");
            std::fflush(stdout);
            ready = true;
            // Each motion fills the whole outline; the exposures its changes make would only be read and dropped
            // (Tarvel asks for none while it changes its outline either).
            if (f.shaped) {
                const uint32_t events =
                    XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
                xcb_change_window_attributes(f.c, f.window, XCB_CW_EVENT_MASK, &events);
                xcb_flush(f.c);
            }
        }
    }
    xcb_disconnect(f.c);
    return 0;
}
