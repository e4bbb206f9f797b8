#pragma once

#include <QObject>
#include <QString>

#include "core/InstrumentState.h"

class CursorTable;
class PointerController;
class StepActions;
class UnitTable;

// What a key asks of the rest of the program.
enum class KeyCommand {
    CycleColorA,
    CycleColorB,
    SwapAngles,
    ToggleSticky,
    ToggleLink,
    ReloadSkin,
    Quit,
    Hide,
    NewInstance,
    Help,
    ToggleLoupe,
    ToggleEdgeSnap,
    ToggleRelatedAngles,
    Lock
};

// A key as the keyboard controller needs it: which key (by the symbol it carries without modifiers, so that
// every layout and Caps Lock agree), the modifiers, and the text it types.
struct KeyStroke {
    // Comma and Period are the keys that carry those symbols; Less and Greater the characters typed, wherever
    // a layout puts them.
    enum class Key { Other, Left, Right, Up, Down, Comma, Period, Less, Greater, Letter, F1, Escape };
    Key key = Key::Other;
    QChar letter; // the capital letter of a letter key
    Qt::KeyboardModifiers modifiers;
    QString text;

    // The key of a key event: by `baseKeySym`, the X keysym the key carries without modifiers, where the
    // platform knows it (0 where not), else by Qt's key code.
    static KeyStroke from(int qtKey, quint32 baseKeySym, Qt::KeyboardModifiers modifiers, const QString& text);
};

// The keyboard's commands and value entry. Keys move the instrument, change lengths, turn and flip slides and
// run commands; typed digits and operators make an entry that Enter applies; Ctrl+C and Ctrl+V exchange the
// reading with the clipboard. It changes the state and asks for a frame; it never draws.
class KeyboardController : public QObject {
    Q_OBJECT
public:
    KeyboardController(InstrumentState& state, StepActions& steps, PointerController& pointer, CursorTable& cursors,
                       const UnitTable& units);

    // A key went down (with the text it types, if any).
    void keyDown(const KeyStroke& key);
    // A key came up; `modifiers` are those still held.
    void keyUp(Qt::KeyboardModifiers modifiers);
    // Throws a half-typed value away: the read-out shows the reading again.
    void cancelEntry();

signals:
    void command(KeyCommand command);

private:
    bool runCommandKey(const KeyStroke& key);
    void stepLength(const KeyStroke& key, Slide slide, int step);
    void typeCharacter(QChar c);

    InstrumentState& m_state;
    StepActions& m_steps;
    PointerController& m_pointer;
    CursorTable& m_cursors;
    const UnitTable& m_units;
};
