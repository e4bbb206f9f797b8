/*
 * Sends synthetic mouse and keyboard input to an X server through the XTEST extension. The
 * constructor asks for the extension and reads the keyboard map, which key() later uses to turn
 * keysyms into keycodes. Events queue in the connection's buffer, so a caller ends a sequence with
 * flush(). A missing extension, a failed map request or an unmapped keysym clears m_ok.
 */
#include "FakeInput.h"

#include "X11Client.h"

#include <xcb/xtest.h>

#include <cstdlib>

FakeInput::FakeInput(X11Client& x) : m_x(x) {
    if (!x.ok()) return;
    xcb_test_get_version_reply_t* v =
        xcb_test_get_version_reply(x.connection(), xcb_test_get_version(x.connection(), 2, 2), nullptr);
    m_ok = v != nullptr;
    std::free(v);
    if (m_ok) loadKeyboardMap();
}

void FakeInput::loadKeyboardMap() {
    xcb_connection_t* c = m_x.connection();
    const xcb_setup_t* setup = xcb_get_setup(c);
    // Both ends are included: keycodes 8 to 255 make 248, which still fits the request's uint8_t.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* r =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
    if (!r) {
        m_ok = false;
        return;
    }
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
    const int perCode = r->keysyms_per_keycode;
    // The first key found for a symbol wins, unshifted before shifted.
    for (int column = 0; column < 2 && column < perCode; ++column)
        for (int i = 0; i < count; ++i) {
            // Each keycode has a row of perCode symbols: with 4 per row, the shifted symbol of i =
            // 2 is at 2 * 4 + 1 = 9.
            const xcb_keysym_t sym = syms[i * perCode + column];
            if (sym != 0 && !m_codes.contains(sym))
                m_codes.insert(sym, KeyCode{xcb_keycode_t(setup->min_keycode + i), column == 1});
        }
    std::free(r);
}

FakeInput::KeyCode FakeInput::codeOf(quint32 keysym) {
    const KeyCode k = m_codes.value(keysym);
    // X keycodes start at 8, so 0 can only mean that the map lacks this keysym.
    if (k.code == 0) m_ok = false;
    return k;
}

void FakeInput::fake(uint8_t type, uint8_t detail, QPoint at) {
    xcb_test_fake_input(m_x.connection(), type, detail, XCB_CURRENT_TIME, m_x.root(), int16_t(at.x()), int16_t(at.y()),
                        0);
    ++m_events;
}

void FakeInput::moveTo(QPoint p) {
    fake(XCB_MOTION_NOTIFY, 0, p);
}

void FakeInput::button(int button, bool down) {
    fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, uint8_t(button));
}

void FakeInput::key(quint32 keysym, bool down) {
    const KeyCode k = codeOf(keysym);
    if (k.code == 0) return;
    if (keysym == Sym::ShiftL) m_shiftDown = down;
    // Unless the caller already holds left Shift, a shifted symbol brings its own, wrapped around
    // the key: Shift down, key down, key up, Shift up.
    const bool addShift = k.shifted && !m_shiftDown;
    if (addShift && down) fake(XCB_KEY_PRESS, codeOf(Sym::ShiftL).code);
    fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, k.code);
    if (addShift && !down) fake(XCB_KEY_RELEASE, codeOf(Sym::ShiftL).code);
}

void FakeInput::tap(quint32 keysym) {
    key(keysym, true);
    key(keysym, false);
}

void FakeInput::flush() {
    xcb_flush(m_x.connection());
}
