/*
 * Turns key strokes into commands or into characters of a typed value. KeyStroke::from() reduces a
 * key event to one key that does not depend on the layout; keyDown() offers it to runCommandKey()
 * first, and only a stroke refused there goes on, character by character, to typeCharacter().
 * Steps go to StepActions, the entry lives in the shared InstrumentState, and what concerns the
 * rest of the program leaves as the command() signal. Key down and key up both pass the modifiers
 * to the PointerController, which keeps the cursor in step with them.
 */
#include "KeyboardController.h"

#include "PointerController.h"
#include "core/Geometry.h"
#include "core/StepActions.h"
#include "core/ValueEntry.h"
#include "platform/CursorTable.h"
#include "platform/Platform.h"

#include <tuple>
#include <utility>

namespace {

constexpr int SmallStep = 1, BigStep = 10;
using Key = KeyStroke::Key;

// Which way a slide at `a` degrees points along the screen's axes: +1, -1, or 0 at right angles to it.
int pointsRight(float a) {
    a = normalizeAngle(a);
    if (a < 90 || a > 270) return 1;
    return a > 90 ? -1 : 0;
}
// Screen y grows downwards, so the angles between 0 and 180 point down: 90 gives 1, 270 gives -1,
// and 0 and 180 give 0.
int pointsDown(float a) {
    a = normalizeAngle(a);
    if (a > 0 && a < 180) return 1;
    return a > 180 ? -1 : 0;
}

// X keysyms of the keys the commands use.
constexpr quint32 SymLeft = 0xff51, SymUp = 0xff52, SymRight = 0xff53, SymDown = 0xff54, SymF1 = 0xffbe,
                  SymEscape = 0xff1b;
// The keypad's arrows have keysyms of their own; keyOfSym() folds them into the plain arrows, so
// both sets run the same commands.
constexpr quint32 SymPadLeft = 0xff96, SymPadUp = 0xff97, SymPadRight = 0xff98, SymPadDown = 0xff99;
constexpr quint32 SymComma = 0x2c, SymPeriod = 0x2e;

std::pair<Key, QChar> keyOfSym(quint32 sym) {
    switch (sym) {
    case SymLeft:
    case SymPadLeft: return {Key::Left, {}};
    case SymRight:
    case SymPadRight: return {Key::Right, {}};
    case SymUp:
    case SymPadUp: return {Key::Up, {}};
    case SymDown:
    case SymPadDown: return {Key::Down, {}};
    case SymF1: return {Key::F1, {}};
    case SymEscape: return {Key::Escape, {}};
    case SymComma: return {Key::Comma, {}};
    case SymPeriod: return {Key::Period, {}};
    default: break;
    }
    // Latin letters have their ASCII codes as keysyms. Both cases end as the capital, which is
    // what the command switch compares: 'c' is 0x63, less 0x61 plus 0x41 gives 0x43, 'C'.
    if (sym >= 'a' && sym <= 'z') return {Key::Letter, QChar(char16_t(sym - 'a' + 'A'))};
    if (sym >= 'A' && sym <= 'Z') return {Key::Letter, QChar(char16_t(sym))};
    return {Key::Other, {}};
}

std::pair<Key, QChar> keyOfQtKey(int key) {
    switch (key) {
    case Qt::Key_Left: return {Key::Left, {}};
    case Qt::Key_Right: return {Key::Right, {}};
    case Qt::Key_Up: return {Key::Up, {}};
    case Qt::Key_Down: return {Key::Down, {}};
    case Qt::Key_F1: return {Key::F1, {}};
    case Qt::Key_Escape: return {Key::Escape, {}};
    case Qt::Key_Comma: return {Key::Comma, {}};
    case Qt::Key_Period: return {Key::Period, {}};
    default: break;
    }
    // Qt's codes for A to Z are the ASCII codes of the capitals, so the code is the letter
    // already.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return {Key::Letter, QChar(char16_t(key))};
    return {Key::Other, {}};
}

} // namespace

KeyStroke KeyStroke::from(int qtKey, quint32 baseKeySym, Qt::KeyboardModifiers modifiers, const QString& text) {
    KeyStroke k;
    // A keysym other than 0 decides alone: one that keyOfSym() does not know gives Key::Other,
    // with no second try by Qt's code.
    std::tie(k.key, k.letter) = baseKeySym != 0 ? keyOfSym(baseKeySym) : keyOfQtKey(qtKey);
    // The hints say "Shift + >" and "Shift + <": the characters themselves turn the slide, wherever a layout puts
    // them (the "<>" key of German and French keyboards, or a level of a letter key).
    if (qtKey == Qt::Key_Less || qtKey == Qt::Key_Greater) k.key = qtKey == Qt::Key_Less ? Key::Less : Key::Greater;
    k.modifiers = modifiers;
    k.text = text;
    return k;
}

KeyboardController::KeyboardController(InstrumentState& state, StepActions& steps, PointerController& pointer,
                                       CursorTable& cursors, const UnitTable& units)
    : m_state(state), m_steps(steps), m_pointer(pointer), m_cursors(cursors), m_units(units) {}

void KeyboardController::keyDown(const KeyStroke& key) {
    // A modifier pressed or let go changes what a press would do: the cursor says so at once.
    m_pointer.updateDragCursor(m_pointer.lastPosition(), key.modifiers, m_pointer.isDragging());
    // Commands come first, so a letter that runs one is not typed as well. A comma without Shift
    // is refused there and goes on as text. With Ctrl held nothing is typed.
    if (!runCommandKey(key) && !key.text.isEmpty() && !(key.modifiers & Qt::ControlModifier))
        for (QChar c : key.text) typeCharacter(c);
    m_state.needsFrame = true;
}

bool KeyboardController::runCommandKey(const KeyStroke& key) {
    const Qt::KeyboardModifiers m = key.modifiers;
    const bool ctrl = m & Qt::ControlModifier, shift = m & Qt::ShiftModifier, alt = m & Qt::AltModifier;
    // Must stand before the letter switch, which does not look at Ctrl: there a C would change the
    // first colour instead of copying the reading.
    if (ctrl && key.key == Key::Letter && key.letter == 'C') {
        platform().setClipboardText(m_state.readoutText);
        return true;
    }
    if (ctrl && key.key == Key::Letter && key.letter == 'V') {
        pasteReading(m_state, platform().clipboardText());
        return true;
    }
    // Ctrl makes a step 10 instead of 1 and Alt picks slide B, for lengths, angles and flips
    // alike. An arrow without Shift moves the whole instrument, so there Alt makes no difference.
    const int step = ctrl ? BigStep : SmallStep;
    const Slide slide = alt ? Slide::B : Slide::A;
    switch (key.key) {
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
        if (shift) {
            stepLength(key, slide, step);
        } else {
            const bool horizontal = key.key == Key::Left || key.key == Key::Right;
            const bool back = key.key == Key::Left || key.key == Key::Up;
            m_steps.stepInstrument(back ? -step : step, horizontal, StepMode::Once);
        }
        return true;
    case Key::Comma:
    case Key::Period:
        // Refusing the key, rather than ignoring it, is what lets keyDown() pass its character on
        // to the entry.
        if (!shift) return false;
        m_steps.stepSlideAngle(slide, key.key == Key::Comma ? -step : step, StepMode::Once);
        return true;
    // No test for Shift here: some layouts type these characters without it.
    case Key::Less:
    case Key::Greater: m_steps.stepSlideAngle(slide, key.key == Key::Less ? -step : step, StepMode::Once); return true;
    case Key::F1: emit command(KeyCommand::Help); return true;
    case Key::Escape: cancelEntry(); return true;
    case Key::Letter: break;
    case Key::Other: return false;
    }
    switch (key.letter.unicode()) {
    case 'R': emit command(KeyCommand::ReloadSkin); return true;
    case 'C': emit command(KeyCommand::CycleColorA); return true;
    case 'I': emit command(KeyCommand::SwapAngles); return true;
    case 'K': emit command(KeyCommand::CycleColorB); return true;
    case 'F': m_steps.flipSlide(slide, true, StepMode::Once); return true;
    case 'L': m_steps.flipSlide(slide, false, StepMode::Once); return true;
    case 'S': emit command(KeyCommand::ToggleSticky); return true;
    case 'A': emit command(KeyCommand::ToggleLink); return true;
    case 'Q': emit command(KeyCommand::Quit); return true;
    case 'H': emit command(KeyCommand::Hide); return true;
    case 'N': emit command(KeyCommand::NewInstance); return true;
    case 'M': emit command(KeyCommand::ToggleLoupe); return true;
    case 'E': emit command(KeyCommand::ToggleEdgeSnap); return true;
    case 'G': emit command(KeyCommand::ToggleRelatedAngles); return true;
    case 'P': emit command(KeyCommand::Lock); return true;
    default: return false;
    }
}

// A slide at 180 degrees points left, so Left makes it longer and Right shorter; at 45 degrees
// both Right and Down lengthen it. At 90 degrees Left and Right give 0 and nothing changes, yet
// the key still counts as used.
void KeyboardController::stepLength(const KeyStroke& key, Slide slide, int step) {
    // Longer when the arrow points the way the slide does, shorter when against it.
    const float a = m_state.angle(slide);
    int way = 0;
    switch (key.key) {
    case Key::Right: way = pointsRight(a); break;
    case Key::Left: way = -pointsRight(a); break;
    case Key::Down: way = pointsDown(a); break;
    case Key::Up: way = -pointsDown(a); break;
    default: break;
    }
    if (way != 0) m_steps.stepSlideLength(slide, way * step, StepMode::Once);
}

void KeyboardController::typeCharacter(QChar c) {
    if (c == '\r' || c == '\n') {
        // Enter without an entry does nothing; it must not reach typeIntoEntry() as a character.
        if (!m_state.valueEntryActive) return;
        if (const auto problem = applyEntry(m_state, m_units)) {
            // A refused value is gone: the next digits start a new one, and the read-out shows the reading again.
            cancelEntry();
            platform().messageBox(*problem, QStringLiteral("Tarvel"), MessageIcon::Warning);
        }
        return;
    }
    typeIntoEntry(m_state, c);
}

void KeyboardController::cancelEntry() {
    m_state.endValueEntry();
}

// `modifiers` are those still held, so letting go of one of two keeps the Plus cursor. Only a
// cursor that now shows one of the two button shapes is swapped; over a button updateDragCursor()
// then leaves it alone, and elsewhere it picks the shape for slides and base.
void KeyboardController::keyUp(Qt::KeyboardModifiers modifiers) {
    const bool modified = modifiers & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    if (modified && m_cursors.shows(CursorShape::Pointer)) m_cursors.setAppCursor(CursorShape::PointerPlus);
    if (!modified && m_cursors.shows(CursorShape::PointerPlus)) m_cursors.setAppCursor(CursorShape::Pointer);
    m_pointer.updateDragCursor(m_pointer.lastPosition(), modifiers, m_pointer.isDragging());
}
