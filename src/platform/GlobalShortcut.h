#pragma once

#include <QAbstractNativeEventFilter>
#include <QKeyCombination>

#include <functional>

// One key combination grabbed on the X root window, so the program hears it whichever window has the keyboard.
class GlobalShortcut : public QAbstractNativeEventFilter {
public:
    GlobalShortcut();
    ~GlobalShortcut() override;

    // Grabs `keys` in place of the combination held before; an empty one only lets that go. False when the
    // key has no symbol, the keyboard has no key for it, or another program holds the combination.
    bool set(QKeyCombination keys, std::function<void()> onPress);

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

    // The X keysym of a Qt key, 0 for keys a grab cannot name.
    static quint32 keySymOf(Qt::Key key);
    // The X modifier mask of Qt's modifiers; Keypad and Group switch are not grabbed.
    static quint16 modifierMask(Qt::KeyboardModifiers modifiers);

private:
    void release();

    std::function<void()> m_onPress;
    quint8 m_keyCode = 0;
    quint16 m_modifiers = 0;
};
