// How soon a drag shows on screen. Presses button 1 with XTEST, then moves the pointer 2 pixels at a time
// along a circle around the pivot, so that a slide held there turns, and for each move reads the square under the
// new position from the root window (MIT-SHM) until it differs from what it showed just before the move.
// With --settle it sends bursts of moves as a fast mouse does and times how long the screen goes on changing after
// the last one.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr double StepPx = 2;                               // how far the pointer goes per move
constexpr auto PollPause = std::chrono::microseconds(50);  // between two reads: the X server has others to serve
constexpr auto HoldPause = std::chrono::milliseconds(50);  // after the press, for the program to take hold
constexpr auto QuietSpan = std::chrono::milliseconds(100); // this long without a change: the screen has settled
constexpr auto SettleCap = std::chrono::milliseconds(3000);
constexpr int MaxPresses = 5;  // a press that nothing answers is made again, this many times in all
constexpr int RaySpacing = 64; // the settle watch: a square this far apart along the slide's ray
constexpr int RaySquare = 16;

struct Point {
    int x = 0, y = 0;
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Settings {
    Point pivot, press;
    int moves = 100;
    int warmup = 5;
    int sweep = 20;  // moves before the pointer turns back, so it stays over the same few degrees
    int square = 25; // wider than the floor's line, so that both its edges lie inside, as a slide's do
    int timeoutMs = 200;
    int intervalMs = 8; // a move at most this often, as a mouse reporting at 125 Hz
    int settle = 0;     // bursts to time instead of single moves
    int burst = 30;
    std::vector<Rect> watch;
};

// The root window read through one segment shared with the X server, and the pointer moved with XTEST.
class Screen {
public:
    ~Screen();
    bool open();
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Reads the rectangles (clipped to the screen) side by side into the segment; false when the server failed.
    bool read(std::vector<Rect> rects);
    const uint8_t* pixels() const { return m_pixels; }
    size_t readBytes() const { return m_readBytes; }
    void moveTo(Point p);
    void button(bool down);

private:
    bool reserve(size_t bytes);

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    int m_width = 0, m_height = 0;
    xcb_shm_seg_t m_seg = 0;
    uint8_t* m_pixels = nullptr;
    size_t m_capacity = 0, m_readBytes = 0;
};

Screen::~Screen() {
    if (!m_c) return;
    if (m_pixels) {
        xcb_shm_detach(m_c, m_seg);
        xcb_flush(m_c);
        shmdt(m_pixels);
    }
    xcb_disconnect(m_c);
}

bool Screen::open() {
    m_c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_c)) return false;
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    m_root = s->root;
    m_width = s->width_in_pixels;
    m_height = s->height_in_pixels;
    xcb_test_get_version_reply_t* test = xcb_test_get_version_reply(m_c, xcb_test_get_version(m_c, 2, 2), nullptr);
    xcb_shm_query_version_reply_t* shm = xcb_shm_query_version_reply(m_c, xcb_shm_query_version(m_c), nullptr);
    const bool ok = test && shm;
    std::free(test);
    std::free(shm);
    return ok && reserve(size_t(1) << 20);
}

bool Screen::reserve(size_t bytes) {
    if (bytes <= m_capacity) return true;
    if (m_pixels) {
        xcb_shm_detach(m_c, m_seg);
        shmdt(m_pixels);
        m_pixels = nullptr;
    }
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* at = shmat(id, nullptr, 0);
    m_seg = xcb_generate_id(m_c);
    xcb_generic_error_t* error =
        at == reinterpret_cast<void*>(-1) ? nullptr : xcb_request_check(m_c, xcb_shm_attach_checked(m_c, m_seg, id, 0));
    // Marked for removal once both sides hold it: it goes when this program ends, however it ends.
    shmctl(id, IPC_RMID, nullptr);
    if (at == reinterpret_cast<void*>(-1) || error) {
        std::free(error);
        if (at != reinterpret_cast<void*>(-1)) shmdt(at);
        return false;
    }
    m_pixels = static_cast<uint8_t*>(at);
    m_capacity = bytes;
    return true;
}

bool Screen::read(std::vector<Rect> rects) {
    size_t total = 0;
    for (Rect& r : rects) {
        const int x0 = std::clamp(r.x, 0, m_width), y0 = std::clamp(r.y, 0, m_height);
        const int x1 = std::clamp(r.x + r.w, 0, m_width), y1 = std::clamp(r.y + r.h, 0, m_height);
        r = Rect{x0, y0, x1 - x0, y1 - y0};
        total += size_t(r.w) * size_t(r.h) * 4;
    }
    if (!reserve(total)) return false;
    // Every request first, then every reply: one round trip for the lot.
    std::vector<xcb_shm_get_image_cookie_t> cookies;
    size_t offset = 0;
    for (const Rect& r : rects) {
        if (r.w == 0 || r.h == 0) continue;
        cookies.push_back(xcb_shm_get_image(m_c, m_root, int16_t(r.x), int16_t(r.y), uint16_t(r.w), uint16_t(r.h), ~0u,
                                            XCB_IMAGE_FORMAT_Z_PIXMAP, m_seg, uint32_t(offset)));
        offset += size_t(r.w) * size_t(r.h) * 4;
    }
    bool ok = true;
    for (const xcb_shm_get_image_cookie_t& cookie : cookies) {
        xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(m_c, cookie, nullptr);
        ok = ok && reply;
        std::free(reply);
    }
    m_readBytes = offset;
    return ok;
}

void Screen::moveTo(Point p) {
    xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(p.x), int16_t(p.y), 0);
    xcb_flush(m_c);
}

void Screen::button(bool down) {
    xcb_test_fake_input(m_c, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_c);
}

// The pointer's way: along the circle through the press point, turning back every `sweep` moves, and home to the
// press point at the end, so that the slide lies where it was for the next run.
class Path {
public:
    Path(Point pivot, Point press, int sweep)
        : m_pivot(pivot), m_radius(std::hypot(press.x - pivot.x, press.y - pivot.y)),
          m_angle(std::atan2(press.y - pivot.y, press.x - pivot.x)), m_sweep(std::max(1, sweep)) {}
    Point next() {
        m_steps += m_direction;
        if (++m_count % m_sweep == 0) m_direction = -m_direction;
        return at(m_steps);
    }
    bool isHome() const { return m_steps == 0; }
    Point towardsHome() {
        m_steps += m_steps > 0 ? -1 : 1;
        return at(m_steps);
    }

private:
    Point at(int steps) const {
        const double a = m_angle + steps * StepPx / m_radius;
        return Point{int(std::lround(m_pivot.x + m_radius * std::cos(a))),
                     int(std::lround(m_pivot.y + m_radius * std::sin(a)))};
    }

    Point m_pivot;
    double m_radius, m_angle;
    int m_sweep, m_count = 0, m_steps = 0, m_direction = 1;
};

void goHome(Screen& screen, Path& path, int intervalMs) {
    while (!path.isHome()) {
        screen.moveTo(path.towardsHome());
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
}

Rect squareAround(Point p, int side) {
    return Rect{p.x - side / 2, p.y - side / 2, side, side};
}

std::vector<uint8_t> snapshot(const Screen& screen) {
    return std::vector<uint8_t>(screen.pixels(), screen.pixels() + screen.readBytes());
}

bool differs(const Screen& screen, const std::vector<uint8_t>& before) {
    return screen.readBytes() != before.size() || std::memcmp(screen.pixels(), before.data(), before.size()) != 0;
}

// Milliseconds from `sent` until the square shows something else than `before`; nothing when the timeout passed.
std::optional<double> waitForChange(Screen& screen, const Rect& square, const std::vector<uint8_t>& before,
                                    Clock::time_point sent, int timeoutMs) {
    const auto deadline = sent + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        if (!screen.read({square})) return std::nullopt;
        if (differs(screen, before)) return Ms(Clock::now() - sent).count();
        std::this_thread::sleep_for(PollPause);
    }
    return std::nullopt;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t i = size_t(std::ceil(fraction * double(values.size()))) - 1;
    return values[std::min(i, values.size() - 1)];
}

// Milliseconds from the move to `p` until the square under it changed; nothing when the timeout passed. Returns no
// sooner than a mouse would move again.
std::optional<double> timeMove(Screen& screen, Point p, const Settings& s) {
    const Rect square = squareAround(p, s.square);
    screen.read({square});
    const std::vector<uint8_t> before = snapshot(screen);
    const Clock::time_point sent = Clock::now();
    screen.moveTo(p);
    const std::optional<double> ms = waitForChange(screen, square, before, sent, s.timeoutMs);
    std::this_thread::sleep_until(sent + std::chrono::milliseconds(s.intervalMs));
    return ms;
}

// Presses and makes the warm-up moves, until one of them shows: a program just started does not always get the
// first press, and then the press is made again. Returns the presses made, or 0 when none took hold.
int takeHold(Screen& screen, const Settings& s) {
    for (int presses = 1; presses <= MaxPresses; ++presses) {
        screen.button(true);
        std::this_thread::sleep_for(HoldPause);
        Path path(s.pivot, s.press, s.warmup);
        bool shown = false;
        for (int i = 0; i < s.warmup; ++i) shown |= timeMove(screen, path.next(), s).has_value();
        goHome(screen, path, s.intervalMs);
        if (shown) return presses;
        screen.button(false);
        std::this_thread::sleep_for(HoldPause);
    }
    screen.button(true);
    return 0;
}

void timeMoves(Screen& screen, const Settings& s, int presses) {
    Path path(s.pivot, s.press, s.sweep);
    std::vector<double> times;
    int timeouts = 0;
    for (int i = 0; i < s.moves; ++i) {
        const std::optional<double> ms = timeMove(screen, path.next(), s);
        // A move that shows nothing counts as the whole timeout, so that a missed slide cannot look fast.
        times.push_back(ms.value_or(double(s.timeoutMs)));
        timeouts += !ms;
    }
    goHome(screen, path, s.intervalMs);
    std::printf("moves=%d median_ms=%.3f p95_ms=%.3f timeouts=%d presses=%d\n", s.moves, percentile(times, 0.5),
                percentile(times, 0.95), timeouts, presses);
}

// Squares along the ray from the pivot through `p` to the screen's edge: where a slide held at `p` lies.
std::vector<Rect> rayWatch(const Screen& screen, Point pivot, Point p, const std::vector<Rect>& extra) {
    std::vector<Rect> rects = extra;
    const double len = std::max(1.0, std::hypot(p.x - pivot.x, p.y - pivot.y));
    const double dx = (p.x - pivot.x) / len, dy = (p.y - pivot.y) / len;
    for (double r = 0;; r += RaySpacing) {
        const Point q{int(std::lround(pivot.x + r * dx)), int(std::lround(pivot.y + r * dy))};
        if (q.x < 0 || q.y < 0 || q.x >= screen.width() || q.y >= screen.height()) break;
        rects.push_back(squareAround(q, RaySquare));
    }
    rects.push_back(squareAround(p, RaySquare));
    return rects;
}

// Milliseconds from the last move of a burst to the last change seen; nothing when the screen never settled.
std::optional<double> timeBurst(Screen& screen, Path& path, const Settings& s) {
    Clock::time_point sent = Clock::now();
    for (int k = 0; k + 1 < s.burst; ++k) {
        screen.moveTo(path.next());
        std::this_thread::sleep_until(sent += std::chrono::milliseconds(s.intervalMs));
    }
    const Point last = path.next();
    const std::vector<Rect> watch = rayWatch(screen, s.pivot, last, s.watch);
    screen.read(watch);
    std::vector<uint8_t> seen = snapshot(screen);
    screen.moveTo(last);
    const Clock::time_point lastMove = Clock::now();
    Clock::time_point lastChange = lastMove;
    while (Clock::now() - lastChange < QuietSpan) {
        if (Clock::now() - lastMove > SettleCap || !screen.read(watch)) return std::nullopt;
        if (differs(screen, seen)) {
            lastChange = Clock::now();
            seen = snapshot(screen);
        }
        std::this_thread::sleep_for(PollPause);
    }
    return Ms(lastChange - lastMove).count();
}

void timeSettling(Screen& screen, const Settings& s, int presses) {
    Path path(s.pivot, s.press, s.burst);
    std::vector<double> times;
    int unsettled = 0;
    for (int i = 0; i < s.settle; ++i) {
        const std::optional<double> ms = timeBurst(screen, path, s);
        if (ms) times.push_back(*ms);
        unsettled += !ms;
    }
    goHome(screen, path, s.intervalMs);
    std::printf("series=%d median_ms=%.3f max_ms=%.3f unsettled=%d presses=%d\n", s.settle, percentile(times, 0.5),
                percentile(times, 1), unsettled, presses);
}

bool parseInts(const char* text, std::vector<int>& out, size_t count) {
    out.clear();
    const char* p = text;
    while (out.size() < count) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p || v < -100000 || v > 100000) return false;
        out.push_back(int(v));
        p = end;
        if (out.size() < count && *p++ != ',') return false;
    }
    return *p == '\0';
}

bool parse(int argc, char** argv, Settings& s) {
    bool pivot = false, press = false;
    std::vector<int> v;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        int* single = name == "--moves"         ? &s.moves
                      : name == "--warmup"      ? &s.warmup
                      : name == "--sweep"       ? &s.sweep
                      : name == "--square"      ? &s.square
                      : name == "--timeout-ms"  ? &s.timeoutMs
                      : name == "--interval-ms" ? &s.intervalMs
                      : name == "--settle"      ? &s.settle
                      : name == "--burst"       ? &s.burst
                                                : nullptr;
        if (single) {
            if (!parseInts(value, v, 1) || v[0] < 0) return false;
            *single = v[0];
        } else if (name == "--pivot" || name == "--press") {
            if (!parseInts(value, v, 2)) return false;
            (name == "--pivot" ? s.pivot : s.press) = Point{v[0], v[1]};
            (name == "--pivot" ? pivot : press) = true;
        } else if (name == "--watch") {
            if (!parseInts(value, v, 4)) return false;
            s.watch.push_back(Rect{v[0], v[1], v[2], v[3]});
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && pivot && press && s.moves > 0 && s.warmup > 0 && s.square > 0 && s.burst > 0 &&
           (s.press.x != s.pivot.x || s.press.y != s.pivot.y);
}

} // namespace

int main(int argc, char** argv) {
    Settings s;
    if (!parse(argc, argv, s)) {
        std::fprintf(stderr,
                     "usage: drag_latency --pivot X,Y --press X,Y [--moves N] [--warmup N] [--sweep N] [--square N]\n"
                     "       [--timeout-ms N] [--interval-ms N] [--settle SERIES [--burst N] [--watch X,Y,W,H]...]\n");
        return 2;
    }
    Screen screen;
    if (!screen.open()) {
        std::fprintf(stderr, "drag_latency: no X display with XTEST and MIT-SHM\n");
        return 1;
    }
    screen.moveTo(s.press);
    std::this_thread::sleep_for(HoldPause);
    const int presses = takeHold(screen, s);
    if (s.settle > 0)
        timeSettling(screen, s, presses);
    else
        timeMoves(screen, s, presses);
    screen.button(false);
    return 0;
}
