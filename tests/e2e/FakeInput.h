#pragma once

#include <QHash>
#include <QPoint>

#include <xcb/xcb.h>

class X11Client;

// Keysyms the tests type, as X names them.
namespace Sym {
constexpr quint32 Left = 0xff51, Up = 0xff52, Right = 0xff53, Down = 0xff54;
constexpr quint32 PadLeft = 0xff96, PadUp = 0xff97, PadRight = 0xff98, PadDown = 0xff99, PadEnter = 0xff8d;
constexpr quint32 Home = 0xff50, PageUp = 0xff55, PageDown = 0xff56, End = 0xff57, Insert = 0xff63;
constexpr quint32 BackSpace = 0xff08, Tab = 0xff09, Return = 0xff0d, Escape = 0xff1b, Delete = 0xffff;
constexpr quint32 F1 = 0xffbe, F2 = 0xffbf, F3 = 0xffc0, F5 = 0xffc2, F12 = 0xffc9;
constexpr quint32 ShiftL = 0xffe1, ControlL = 0xffe3, CapsLock = 0xffe5, AltL = 0xffe9;
} // namespace Sym

// Keyboard and pointer input made in the X server itself (XTEST), as a real device would make it: the program
// gets the same events as from a user, at the rate the test chooses, without a tool started per event.
class FakeInput {
public:
    explicit FakeInput(X11Client& x);
    // Whether the server has XTEST and knows a key for every symbol asked for so far.
    bool ok() const { return m_ok; }

    void moveTo(QPoint p);
    void button(int button, bool down);
    // A key by its symbol; symbols reached only with Shift (such as "+" on many layouts) get Shift around them.
    void key(quint32 keysym, bool down);
    void tap(quint32 keysym);
    // Sends what is queued.
    void flush();
    // How many events were made so far.
    long events() const { return m_events; }

private:
    struct KeyCode {
        xcb_keycode_t code = 0;
        bool shifted = false;
    };
    void loadKeyboardMap();
    KeyCode codeOf(quint32 keysym);
    void fake(uint8_t type, uint8_t detail, QPoint at = {});

    X11Client& m_x;
    bool m_ok = false;
    long m_events = 0;
    QHash<quint32, KeyCode> m_codes;
    bool m_shiftDown = false; // Shift held by the caller, so a shifted symbol needs no more
};
