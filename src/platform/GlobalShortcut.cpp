/*
 * Turns a Qt key combination into an X keycode and modifier mask, grabs it on the root window and
 * picks its events out of the native event stream. set() lets the old grab go first, then stores
 * what it grabbed; nativeEventFilter() compares incoming key events with those stored values and
 * queues the callback. A keycode of 0 means that nothing is held, which switches off both the
 * filter and release().
 */
#include "GlobalShortcut.h"
#include "XcbSupport.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>

#include <array>
#include <cstdlib>

namespace {

// Caps Lock and Num Lock must not stop the combination from working, so each is grabbed with and without them.
constexpr quint16 CapsLock = XCB_MOD_MASK_LOCK;
constexpr quint16 NumLock = XCB_MOD_MASK_2;
constexpr std::array<quint16, 4> LockVariants{0, CapsLock, NumLock, CapsLock | NumLock};

// The first key whose unshifted or shifted symbol is `sym`.
quint8 keyCodeOf(xcb_connection_t* c, quint32 sym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    // Both ends count: keycodes 8 to 255 make 248 keys.
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* r =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), uint8_t(count)), nullptr);
    // 0 can stand for "no key" because X keycodes start at 8.
    if (!r) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
    // The symbols lie in one flat array, `per` of them for each key; the first two are the
    // unshifted and the shifted one.
    const int per = r->keysyms_per_keycode;
    quint8 found = 0;
    for (int k = 0; k < count && !found; ++k)
        for (int i = 0; i < per && i < 2; ++i)
            if (syms[k * per + i] == sym) found = quint8(first + k);
    // The caller owns an xcb reply and frees it with free(), not delete.
    free(r);
    return found;
}

} // namespace

GlobalShortcut::GlobalShortcut() {
    // There is no dispatcher before the application object exists, and then no key event would
    // come here.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->installNativeEventFilter(this);
}

GlobalShortcut::~GlobalShortcut() {
    release();
}

quint32 GlobalShortcut::keySymOf(Qt::Key key) {
    const int k = int(key);
    // Letters give the lower-case symbol, the one a key carries without Shift: Qt::Key_C becomes
    // 'c', 0x63.
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return quint32(k - Qt::Key_A + 'a');
    // Printable ASCII has the same number as a Qt key and as a keysym.
    if (k >= Qt::Key_Space && k <= Qt::Key_AsciiTilde) return quint32(k);
    // The function keys run in step on both sides, so F5 gives 0xffbe + 4 = 0xffc2.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F35) return 0xffbe + quint32(k - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Pause: return 0xff13;
    case Qt::Key_Insert: return 0xff63;
    case Qt::Key_Home: return 0xff50;
    case Qt::Key_End: return 0xff57;
    case Qt::Key_PageUp: return 0xff55;
    case Qt::Key_PageDown: return 0xff56;
    default: return 0;
    }
}

quint16 GlobalShortcut::modifierMask(Qt::KeyboardModifiers modifiers) {
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier) mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier) mask |= XCB_MOD_MASK_4;
    return mask;
}

void GlobalShortcut::release() {
    xcb_connection_t* c = xcbConnection();
    if (!c || !m_keyCode) return;
    // An ungrab must name the very mask that was grabbed, so this walks the same four variants as
    // set().
    for (quint16 lock : LockVariants) xcb_ungrab_key(c, m_keyCode, rootOf(c), uint16_t(m_modifiers | lock));
    xcb_flush(c);
    m_keyCode = 0;
}

bool GlobalShortcut::set(QKeyCombination keys, std::function<void()> onPress) {
    // Must come before the fields change: release() needs the old keycode and modifiers.
    release();
    m_onPress = std::move(onPress);
    if (keys.key() == Qt::Key_unknown || keys.key() == Qt::Key(0)) return true;
    xcb_connection_t* c = xcbConnection();
    const quint32 sym = keySymOf(keys.key());
    if (!c || !sym) return false;
    const quint8 code = keyCodeOf(c, sym);
    if (!code) return false;
    const quint16 mods = modifierMask(keys.keyboardModifiers());
    const xcb_window_t root = rootOf(c);
    // Not owner events: the keys reach the root even while one of our windows has the keyboard.
    bool taken = false;
    for (quint16 lock : LockVariants) {
        // The checked form lets xcb_request_check() wait for the server's verdict on this one
        // grab; a single refused variant makes the whole combination count as taken.
        const xcb_void_cookie_t ck =
            xcb_grab_key_checked(c, 0, root, uint16_t(mods | lock), code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* e = xcb_request_check(c, ck)) {
            taken = true;
            free(e);
        }
    }
    // Stored even after a refusal, so that release() can undo the variants that did succeed.
    m_keyCode = code;
    m_modifiers = mods;
    if (taken) release();
    return !taken;
}

bool GlobalShortcut::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t" || !m_keyCode) return false;
    const auto* ev = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client; the type is in the lower seven.
    const int kind = ev->response_type & 0x7f;
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(ev);
    // The low byte of the state holds the modifiers, the bits above it the mouse buttons. Control
    // with Num Lock on arrives as 0x14 and is compared as 0x04.
    const quint16 held = key->state & ~(CapsLock | NumLock) & 0xff;
    if (key->detail != m_keyCode || held != m_modifiers) return false;
    // Only the root's grab is ours; the same keys typed into one of our windows go their usual way.
    xcb_connection_t* c = xcbConnection();
    if (!c || key->event != rootOf(c)) return false;
    // Queued, so the callback runs from the event loop and not inside the filter. The release is
    // swallowed as well, but calls nothing.
    if (kind == XCB_KEY_PRESS && m_onPress) QMetaObject::invokeMethod(qApp, m_onPress, Qt::QueuedConnection);
    return true;
}
