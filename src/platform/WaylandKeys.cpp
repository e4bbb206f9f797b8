/*
 * Turns an X keysym into Qt's key code and a keypad mark. qtKeyFor() tries the keypad digits and
 * function keys first, then the Named table, then the character the keysym stands for, and ends
 * with Qt::Key_unknown. The order matters: a keypad sign such as KP_Add has a character too, and
 * would lose its keypad mark if the table came after.
 */
#include "WaylandKeys.h"

#include <QChar>

#include <xkbcommon/xkbcommon.h>

namespace {

struct KeyName {
    quint32 sym;
    int key;
    bool keypad;
};

// Searched from the top. The left and right Shift, Control, Meta and Alt keys share one Qt key per
// pair, while the two Super keys stay apart.
constexpr KeyName Named[] = {
    {XKB_KEY_Escape, Qt::Key_Escape, false},
    {XKB_KEY_Tab, Qt::Key_Tab, false},
    {XKB_KEY_ISO_Left_Tab, Qt::Key_Backtab, false},
    {XKB_KEY_BackSpace, Qt::Key_Backspace, false},
    {XKB_KEY_Return, Qt::Key_Return, false},
    {XKB_KEY_Insert, Qt::Key_Insert, false},
    {XKB_KEY_Delete, Qt::Key_Delete, false},
    {XKB_KEY_Pause, Qt::Key_Pause, false},
    {XKB_KEY_Print, Qt::Key_Print, false},
    {XKB_KEY_Home, Qt::Key_Home, false},
    {XKB_KEY_End, Qt::Key_End, false},
    {XKB_KEY_Left, Qt::Key_Left, false},
    {XKB_KEY_Up, Qt::Key_Up, false},
    {XKB_KEY_Right, Qt::Key_Right, false},
    {XKB_KEY_Down, Qt::Key_Down, false},
    {XKB_KEY_Prior, Qt::Key_PageUp, false},
    {XKB_KEY_Next, Qt::Key_PageDown, false},
    {XKB_KEY_Shift_L, Qt::Key_Shift, false},
    {XKB_KEY_Shift_R, Qt::Key_Shift, false},
    {XKB_KEY_Control_L, Qt::Key_Control, false},
    {XKB_KEY_Control_R, Qt::Key_Control, false},
    {XKB_KEY_Meta_L, Qt::Key_Meta, false},
    {XKB_KEY_Meta_R, Qt::Key_Meta, false},
    {XKB_KEY_Alt_L, Qt::Key_Alt, false},
    {XKB_KEY_Alt_R, Qt::Key_Alt, false},
    {XKB_KEY_ISO_Level3_Shift, Qt::Key_AltGr, false},
    {XKB_KEY_Super_L, Qt::Key_Super_L, false},
    {XKB_KEY_Super_R, Qt::Key_Super_R, false},
    {XKB_KEY_Caps_Lock, Qt::Key_CapsLock, false},
    {XKB_KEY_Num_Lock, Qt::Key_NumLock, false},
    {XKB_KEY_Scroll_Lock, Qt::Key_ScrollLock, false},
    {XKB_KEY_Menu, Qt::Key_Menu, false},
    {XKB_KEY_KP_Enter, Qt::Key_Enter, true},
    {XKB_KEY_KP_Decimal, Qt::Key_Period, true},
    {XKB_KEY_KP_Separator, Qt::Key_Comma, true},
    {XKB_KEY_KP_Add, Qt::Key_Plus, true},
    {XKB_KEY_KP_Subtract, Qt::Key_Minus, true},
    {XKB_KEY_KP_Multiply, Qt::Key_Asterisk, true},
    {XKB_KEY_KP_Divide, Qt::Key_Slash, true},
    {XKB_KEY_KP_Equal, Qt::Key_Equal, true},
    {XKB_KEY_KP_Home, Qt::Key_Home, true},
    {XKB_KEY_KP_End, Qt::Key_End, true},
    {XKB_KEY_KP_Left, Qt::Key_Left, true},
    {XKB_KEY_KP_Up, Qt::Key_Up, true},
    {XKB_KEY_KP_Right, Qt::Key_Right, true},
    {XKB_KEY_KP_Down, Qt::Key_Down, true},
    {XKB_KEY_KP_Prior, Qt::Key_PageUp, true},
    {XKB_KEY_KP_Next, Qt::Key_PageDown, true},
    {XKB_KEY_KP_Insert, Qt::Key_Insert, true},
    {XKB_KEY_KP_Delete, Qt::Key_Delete, true},
    {XKB_KEY_KP_Begin, Qt::Key_Clear, true},
};

int upperKey(char32_t c) {
    // QChar holds one UTF-16 unit, so a character above 0xffff keeps its own code and is not
    // capitalized.
    if (c > 0xffff) return int(c);
    return QChar(char16_t(c)).toUpper().unicode();
}

} // namespace

QtKey qtKeyFor(quint32 keysym) {
    // These ranges run without gaps in xkb and in Qt, so the distance from the first key is
    // enough: KP_7 gives Key_0 + 7, F5 gives Key_F1 + 4.
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9) return {int(Qt::Key_0 + (keysym - XKB_KEY_KP_0)), true};
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F35) return {int(Qt::Key_F1 + (keysym - XKB_KEY_F1)), false};
    for (const KeyName& n : Named)
        if (n.sym == keysym) return {n.key, n.keypad};
    // A character's key is its capital, as on Qt's other platforms.
    const char32_t c = xkb_keysym_to_utf32(keysym);
    // xkb gives 0 for a keysym without a character, which ends as unknown like the control
    // characters. 'a' (0x61) becomes 0x41, Qt::Key_A.
    if (c >= 0x20 && c != 0x7f) return {upperKey(c), false};
    return {Qt::Key_unknown, false};
}
