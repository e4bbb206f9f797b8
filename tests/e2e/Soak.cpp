#include "Soak.h"

#include "FakeInput.h"
#include "X11Client.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// The program is looked at after this many gestures: everything handled, nothing left open.
constexpr int CheckpointEvery = 100;
// Quiet means using less than a tenth of a processor for this long.
constexpr int QuietMs = 40;
// How long the program may stay busy once the input stops, at a checkpoint, before that counts as a hang.
constexpr int BusyLimitMs = 20000;
// How long a menu, the help window or a message box may take to show or go.
constexpr int ShowLimitMs = 5000;

struct Weighted {
    int weight;
    const char* name;
};

// The mix, in thousandths of all gestures, in the order of the gestures' enum.
constexpr Weighted Mix[] = {
    {280, "move"},       {110, "click"}, {20, "double click"},
    {180, "drag"},       {6, "hold"},    {20, "middle or side button"},
    {80, "wheel"},       {8, "menu"},    {271, "key"},
    {22, "typed value"}, {3, "help"},
};
static_assert(std::size(Mix) == 11);

constexpr quint32 Comma = 0x2c, Period = 0x2e, Plus = 0x2b, Minus = 0x2d, Asterisk = 0x2a, Slash = 0x2f;
constexpr quint32 PadAdd = 0xffab, PadSubtract = 0xffad, PadMultiply = 0xffaa, PadDivide = 0xffaf;
constexpr quint32 Space = 0x20, Equal = 0x3d, Semicolon = 0x3b;

constexpr quint32 letter(char c) {
    return quint32(c);
}

// Keys that do nothing on the instrument, or only type: the noise between the commands. Never "q" or "n", nor
// "p", which locks the instrument so that the clicks after it reach the desktop instead.
constexpr quint32 OtherKeys[] = {Sym::Escape,   Sym::Tab,    Space,       Sym::Home,   Sym::End,    Sym::PageUp,
                                 Sym::PageDown, Sym::Delete, Sym::Insert, Sym::F2,     Sym::F3,     Sym::F5,
                                 Sym::F12,      letter('b'), letter('d'), letter('j'), letter('o'), letter('t'),
                                 letter('u'),   letter('v'), letter('w'), letter('x'), letter('y'), letter('z'),
                                 Comma,         Period,      Equal,       Semicolon};
constexpr quint32 Arrows[] = {Sym::Left,    Sym::Right,    Sym::Up,    Sym::Down,
                              Sym::PadLeft, Sym::PadRight, Sym::PadUp, Sym::PadDown};
// Colour bars, swap, sticky and link angles, reload, hide (which with no tray does nothing), the loupe, edge
// snapping and related angles.
constexpr quint32 CommandLetters[] = {letter('i'), letter('c'), letter('k'), letter('s'), letter('a'),
                                      letter('r'), letter('h'), letter('m'), letter('e'), letter('g')};
constexpr quint32 Operators[] = {Plus, Minus, Asterisk, Slash, PadAdd, PadSubtract, PadMultiply, PadDivide};

// What a key types, for the record of gestures.
QString symbolText(quint32 sym) {
    switch (sym) {
    case PadAdd: return QStringLiteral("+");
    case PadSubtract: return QStringLiteral("-");
    case PadMultiply: return QStringLiteral("*");
    case PadDivide: return QStringLiteral("/");
    case Sym::BackSpace: return QStringLiteral("<bs>");
    default: return sym < 0x80 ? QString(QChar(char16_t(sym))) : QStringLiteral("<%1>").arg(sym, 0, 16);
    }
}

template <class T, size_t N> T pick(const T (&items)[N], int index) {
    return items[size_t(index) % N];
}

} // namespace

Soak::Soak(X11Client& x, FakeInput& input, qint64 pid, xcb_window_t window, quint64 seed)
    : m_x(x), m_input(input), m_window(window), m_watch(x, input, pid, window), m_rng(seed) {}

bool Soak::run(int gestures) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < gestures && m_problems.isEmpty(); ++i) {
        send(pickGesture());
        if ((i + 1) % CheckpointEvery == 0) checkpoint();
    }
    if (m_problems.isEmpty()) checkpoint();
    if (!m_input.ok()) problem(QStringLiteral("a key the soak types has no key code on this keyboard map"));
    m_elapsedMs = t.elapsed();
    return m_problems.isEmpty();
}

Soak::Gesture Soak::pickGesture() {
    int r = below(1000);
    for (size_t i = 0; i < std::size(Mix); ++i) {
        if (r < Mix[i].weight) return Gesture(i);
        r -= Mix[i].weight;
    }
    return Gesture::Move;
}

void Soak::send(Gesture g) {
    count(QStringLiteral("gestures: ") + QString::fromLatin1(Mix[size_t(g)].name));
    switch (g) {
    case Gesture::Move: move(); break;
    case Gesture::Click: click(false); break;
    case Gesture::DoubleClick: click(true); break;
    case Gesture::Drag: drag(); break;
    case Gesture::Hold: hold(); break;
    case Gesture::OtherButton: otherButton(); break;
    case Gesture::Wheel: wheel(); break;
    case Gesture::Menu: menu(); break;
    case Gesture::Key: key(); break;
    case Gesture::Entry: entry(); break;
    case Gesture::Help: help(); break;
    }
    pause(3);
}

void Soak::move() {
    const QPoint p = chance(75) ? onInstrument() : anywhere();
    m_input.moveTo(p);
    note(QStringLiteral("move to (%1, %2)").arg(p.x()).arg(p.y()));
}

void Soak::click(bool twice) {
    const QList<quint32> mods = modifiers(25);
    const QPoint p = onInstrument();
    press(mods);
    m_input.moveTo(p);
    pause(2);
    for (int i = 0; i < (twice ? 2 : 1); ++i) {
        m_input.button(1, true);
        pause(3);
        m_input.button(1, false);
        pause(2);
    }
    release(mods);
    note(QStringLiteral("%1 at (%2, %3)%4")
             .arg(twice ? "double click" : "click")
             .arg(p.x())
             .arg(p.y())
             .arg(mods.isEmpty() ? "" : " with modifiers"));
}

void Soak::drag() {
    QList<quint32> mods = modifiers(35);
    const QPoint from = onInstrument();
    const int reach = below(100);
    QPoint to = reach < 60   ? from + QPoint(between(-120, 120), between(-120, 120))
                : reach < 85 ? from + QPoint(between(-400, 400), between(-400, 400))
                             : anywhere();
    to = QPoint(std::clamp(to.x(), 0, m_x.screenSize().width() - 1),
                std::clamp(to.y(), 0, m_x.screenSize().height() - 1));
    const int steps = between(2, 24);
    press(mods);
    m_input.moveTo(from);
    pause(2);
    m_input.button(1, true);
    for (int i = 1; i <= steps; ++i) {
        const QPoint jitter = i == steps ? QPoint() : QPoint(between(-3, 3), between(-3, 3));
        m_input.moveTo(from + (to - from) * i / steps + jitter);
        pause(4);
        // A modifier pressed or let go while dragging changes the drag's rule on the way.
        if (chance(2)) {
            if (mods.isEmpty()) {
                mods = modifiers(100);
                press(mods);
            } else {
                release(mods);
                mods.clear();
            }
        }
        if (chance(2)) pause(250);
    }
    m_input.button(1, false);
    release(mods);
    note(QStringLiteral("drag (%1, %2) to (%3, %4) in %5 steps")
             .arg(from.x())
             .arg(from.y())
             .arg(to.x())
             .arg(to.y())
             .arg(steps));
}

void Soak::hold() {
    const QList<quint32> mods = modifiers(30);
    const QPoint p = onInstrument();
    const int ms = between(100, 900);
    press(mods);
    m_input.moveTo(p);
    pause(2);
    m_input.button(1, true);
    m_input.flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    m_input.button(1, false);
    release(mods);
    note(QStringLiteral("hold %1 ms at (%2, %3)").arg(ms).arg(p.x()).arg(p.y()));
}

void Soak::otherButton() {
    const int b = chance(80) ? 2 : between(8, 9);
    const QPoint p = onInstrument();
    m_input.moveTo(p);
    pause(2);
    m_input.button(b, true);
    pause(3);
    m_input.button(b, false);
    note(QStringLiteral("button %1 at (%2, %3)").arg(b).arg(p.x()).arg(p.y()));
}

void Soak::wheel() {
    const QList<quint32> mods = modifiers(20);
    const QPoint p = onInstrument();
    // Buttons 4 and 5 turn the wheel up and down, 6 and 7 tilt it.
    const int b = chance(85) ? between(4, 5) : between(6, 7);
    const int notches = between(1, 6);
    press(mods);
    m_input.moveTo(p);
    for (int i = 0; i < notches; ++i) {
        m_input.button(b, true);
        m_input.button(b, false);
        pause(2);
    }
    release(mods);
    note(QStringLiteral("wheel button %1, %2 notches at (%3, %4)").arg(b).arg(notches).arg(p.x()).arg(p.y()));
}

void Soak::menu() {
    // On the instrument as it stands, so that the right click surely opens the menu, and with no message box
    // left up, which would keep the click from it.
    if (!settle(QuietMs, BusyLimitMs)) return;
    count(QStringLiteral("message boxes closed before a right click or F1"), m_watch.closeMessageBoxes());
    const QPoint p = onInstrument();
    m_input.moveTo(p);
    m_input.button(3, true);
    m_input.button(3, false);
    m_input.flush();
    note(QStringLiteral("right click at (%1, %2)").arg(p.x()).arg(p.y()));
    if (!ProgramWatch::waitFor([&] { return !m_watch.menusShown().isEmpty(); }, ShowLimitMs)) {
        problem(QStringLiteral("a right click on the instrument opened no menu; ") + m_watch.describe());
        return;
    }
    // Looked through only: the pointer over items opens their submenus, the arrow keys walk them; nothing is
    // chosen, for "Exit", "Visit Website" and the dialogs would leave the test.
    const int steps = between(0, 8);
    for (int i = 0; i < steps; ++i) {
        if (chance(50)) {
            const QList<ClientWindow> shown = m_watch.windows();
            for (const ClientWindow& w : shown)
                if (m_watch.isMenu(w) && chance(60))
                    m_input.moveTo(w.geometry.topLeft() +
                                   QPoint(below(w.geometry.width()), below(w.geometry.height())));
        } else {
            m_input.tap(pick(Arrows, below(4)));
        }
        pause(60);
    }
    count(QStringLiteral("menus opened and closed with Escape"));
    note(QStringLiteral("menu browsed in %1 steps").arg(steps));
    if (!m_watch.closeMenus()) problem(QStringLiteral("the menu did not close with Escape; ") + m_watch.describe());
}

void Soak::key() {
    const int r = below(130);
    QList<quint32> mods;
    quint32 sym = 0;
    if (r < 30) {
        // Move the instrument, or with Shift change a slide's length; Ctrl by ten, Alt for slide B.
        sym = pick(Arrows, below(8));
        mods = modifiers(60);
    } else if (r < 42) {
        // Turn a slide a degree, or ten with Ctrl; Alt for slide B.
        sym = chance(50) ? Comma : Period;
        mods = {Sym::ShiftL};
        if (chance(30)) mods.append(chance(50) ? Sym::ControlL : Sym::AltL);
    } else if (r < 50) {
        sym = chance(50) ? letter('f') : letter('l');
        if (chance(50)) mods = {Sym::AltL};
    } else if (r < 64) {
        sym = pick(CommandLetters, below(7));
        if (chance(10)) mods = {Sym::ShiftL};
    } else if (r < 74) {
        sym = quint32('0' + below(10));
    } else if (r < 79) {
        sym = pick(Operators, below(8));
    } else if (r < 82) {
        sym = Period;
    } else if (r < 86) {
        sym = Sym::BackSpace;
    } else if (r < 90) {
        sym = chance(75) ? Sym::Return : Sym::PadEnter;
    } else if (r < 96) {
        // Copy the reading, paste it back.
        sym = chance(50) ? letter('c') : letter('v');
        mods = {Sym::ControlL};
    } else if (r < 129) {
        sym = pick(OtherKeys, below(int(std::size(OtherKeys))));
        if (chance(15)) mods = {Sym::ShiftL};
    } else {
        sym = Sym::CapsLock;
    }
    tapWith(sym, mods);
    note(QStringLiteral("key %1 with %2 modifiers").arg(symbolText(sym)).arg(mods.size()));
    if (sym == Sym::Return || sym == Sym::PadEnter) afterReturn();
}

void Soak::entry() {
    // A value as a user types it: an operator or none, a few digits, maybe decimals, and Enter.
    QList<quint32> keys;
    const int op = below(5); // none, "+", "-", "*" or "/"
    if (op > 0) keys << pick(Operators, op - 1 + (chance(50) ? 4 : 0));
    if (op == 4 && chance(30)) {
        keys << quint32('0'); // "/0" puts slide B onto slide A
    } else {
        for (int i = between(1, 3); i > 0; --i) keys << quint32('0' + below(10));
        if (chance(25)) {
            keys << Period;
            for (int i = between(1, 2); i > 0; --i) keys << quint32('0' + below(10));
        }
    }
    if (chance(10)) keys.insert(below(int(keys.size())) + 1, Sym::BackSpace);
    QString typed;
    for (quint32 k : keys) {
        m_input.tap(k);
        pause(3);
        typed += symbolText(k);
    }
    m_input.tap(Sym::Return);
    note(QStringLiteral("typed \"%1\" and Enter").arg(typed));
    afterReturn();
}

void Soak::help() {
    if (!settle(QuietMs, BusyLimitMs)) return;
    count(QStringLiteral("message boxes closed before a right click or F1"), m_watch.closeMessageBoxes());
    const bool focused = m_watch.hasFocus();
    tapWith(Sym::F1, modifiers(20));
    m_input.flush();
    note(QStringLiteral("F1"));
    if (!focused) {
        // Elsewhere F1 opens nothing of ours; a help window that comes late is closed at the next checkpoint.
        count(QStringLiteral("F1 without the keyboard focus"));
        return;
    }
    xcb_window_t helpWindow = 0;
    ProgramWatch::waitFor(
        [&] {
            for (const ClientWindow& w : m_watch.windows())
                if (w.title == QStringLiteral("Tarvel Help")) helpWindow = w.id;
            return helpWindow != 0;
        },
        ShowLimitMs);
    if (helpWindow == 0) {
        problem(QStringLiteral("F1 opened no help window; ") + m_watch.describe());
        return;
    }
    count(QStringLiteral("help windows opened and closed"));
    // Closed the three ways a user would: Escape, Enter on its default button, or the window's close button.
    const int how = below(3);
    if (how < 2) {
        m_input.tap(how == 0 ? Sym::Escape : Sym::Return);
        m_input.flush();
        if (ProgramWatch::waitFor([&] { return !m_x.isViewable(helpWindow); }, ShowLimitMs)) return;
    }
    if (!m_watch.closeWindow(helpWindow)) problem(QStringLiteral("the help window did not close"));
}

bool Soak::settle(int quietMs, int timeoutMs) {
    if (const auto busy = m_watch.settle(quietMs, timeoutMs)) {
        problem(*busy);
        return false;
    }
    return true;
}

void Soak::afterReturn() {
    // Enter on what is no number raises a message box; it waits for the user, so it is closed here.
    if (!settle(QuietMs, BusyLimitMs)) return;
    count(QStringLiteral("message boxes closed after Enter"), m_watch.closeMessageBoxes());
}

bool Soak::checkpoint() {
    if (!settle(QuietMs, BusyLimitMs)) return false;
    bool mainShown = false;
    for (const ClientWindow& w : m_watch.windows()) {
        if (w.id == m_window) {
            mainShown = true;
        } else if (w.title == QStringLiteral("Loupe")) {
            // It lingers a moment after the last step, as it should.
            count(QStringLiteral("loupes found at checkpoints"));
        } else if (m_watch.isMenu(w)) {
            count(QStringLiteral("menus found open at checkpoints"));
            if (!m_watch.closeMenus()) problem(QStringLiteral("a menu did not close with Escape"));
        } else if (ProgramWatch::isMessageBox(w)) {
            count(QStringLiteral("message boxes closed at checkpoints"));
            m_watch.closeWindow(w.id);
        } else if (w.title == QStringLiteral("Tarvel Help")) {
            count(QStringLiteral("help windows closed at checkpoints"));
            m_watch.closeWindow(w.id);
        } else if (w.type != "TOOLTIP") {
            problem(QStringLiteral("a window the input should not open: \"%1\" (%2)")
                        .arg(w.title, QString::fromLatin1(w.type)));
            m_watch.closeWindow(w.id);
        }
    }
    if (!mainShown)
        problem(QStringLiteral("the instrument's window is no longer shown; ") + m_watch.describe());
    else if (m_x.shapeOnRoot(m_window).isEmpty())
        problem(QStringLiteral("the instrument shows nothing on the screen; ") + m_watch.describe());
    count(QStringLiteral("checkpoints"));
    return m_problems.isEmpty();
}

QPoint Soak::onInstrument() {
    m_shape = m_x.shapeOnRoot(m_window);
    if (m_shape.isEmpty()) {
        // Perhaps a frame on its way; once everything is handled, the instrument must show somewhere.
        if (settle(QuietMs, BusyLimitMs)) m_shape = m_x.shapeOnRoot(m_window);
        if (m_shape.isEmpty()) {
            problem(QStringLiteral("the instrument shows nothing on the screen; ") + m_watch.describe());
            return anywhere();
        }
    }
    QRect r;
    if (chance(50)) {
        // By area, which favours the base; else each run alike, which favours the thin slides.
        qint64 total = 0;
        for (const QRect& s : m_shape) total += qint64(s.width()) * s.height();
        qint64 at = qint64(m_rng() % quint64(total));
        for (const QRect& s : m_shape) {
            at -= qint64(s.width()) * s.height();
            r = s;
            if (at < 0) break;
        }
    } else {
        r = m_shape[below(int(m_shape.size()))];
    }
    return QPoint(r.x() + below(r.width()), r.y() + below(r.height()));
}

QPoint Soak::anywhere() {
    return QPoint(below(m_x.screenSize().width()), below(m_x.screenSize().height()));
}

QList<quint32> Soak::modifiers(int percent) {
    if (!chance(percent)) return {};
    // Never Ctrl with Alt: window managers and X servers keep such chords for themselves.
    switch (below(6)) {
    case 0:
    case 1: return {Sym::ShiftL};
    case 2: return {Sym::ControlL};
    case 3: return {Sym::AltL};
    case 4: return {Sym::ShiftL, Sym::AltL};
    default: return {Sym::ControlL, Sym::ShiftL};
    }
}

void Soak::press(const QList<quint32>& keys) {
    for (quint32 k : keys) m_input.key(k, true);
}

void Soak::release(const QList<quint32>& keys) {
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) m_input.key(*it, false);
}

void Soak::tapWith(quint32 keysym, const QList<quint32>& mods) {
    press(mods);
    m_input.tap(keysym);
    release(mods);
    pause(2);
}

void Soak::pause(int maxMs) {
    m_input.flush();
    std::this_thread::sleep_for(std::chrono::microseconds(below(maxMs * 1000 + 1)));
}

void Soak::note(const QString& gesture) {
    m_recent.append(gesture);
    if (m_recent.size() > 20) m_recent.removeFirst();
}

void Soak::problem(const QString& text) {
    m_problems.append(text);
}

QStringList Soak::summary() const {
    QStringList lines;
    int gestures = 0;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it) {
        lines << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
        if (it.key().startsWith(QStringLiteral("gestures: "))) gestures += it.value();
    }
    lines.prepend(QStringLiteral("%1 gestures, %2 X input events in %3 s")
                      .arg(gestures)
                      .arg(m_input.events())
                      .arg(double(m_elapsedMs) / 1000, 0, 'f', 1));
    return lines;
}
