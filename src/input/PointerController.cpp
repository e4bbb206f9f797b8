/*
 * Turns presses, moves and releases of the mouse into drags, button actions, cursors and hints.
 * press() looks for a button first and then for the topmost layer, and keeps what it found in
 * m_target; move() then either drags that target or, when no drag is on, runs hoverPass() over the
 * buttons. m_held says that the left button is down, m_dragging that the press missed the buttons,
 * and m_laid that layAt() has put the dragged slide on an angle other than the pointer's.
 * release() ends the press before it fires the buttons that act on release. Changes are not drawn
 * here: they set needsFrame or needsBlit in the shared state.
 */
#include "PointerController.h"

#include "core/Geometry.h"
#include "core/Options.h"
#include "core/SlideRules.h"
#include "core/StepActions.h"
#include "formats/NumberFormat.h"
#include "platform/CursorTable.h"
#include "platform/Platform.h"
#include "render/InstrumentScene.h"

#include <QCoreApplication>

#include <cmath>
#include <numbers>

namespace {

// A step button makes a step of this many pixels or degrees, or of BigStep with Shift, Alt or Ctrl held.
constexpr int SmallStep = 1;
constexpr int BigStep = 10;
// A constrained base move keeps to directions this many degrees apart.
constexpr float ConstrainedStep = 45;

struct ButtonInfo {
    bool modifierSensitive; // a modifier makes its step 10 and shows the Plus cursors
    const char* hint;       // empty for the close button, whose hint depends on the tray
};

// In button order.
constexpr ButtonInfo Buttons[ButtonCount] = {
    {false, ""},
    {false, QT_TRANSLATE_NOOP("Hints", "Change 1st Color Bar (C)")},
    {false, QT_TRANSLATE_NOOP("Hints", "Change 2nd Color Bar (K)")},
    {false, QT_TRANSLATE_NOOP("Hints", "Display Menu (right click)")},
    {false, QT_TRANSLATE_NOOP("Hints", "Rotate to next 45 degrees (F)")},
    {false, QT_TRANSLATE_NOOP("Hints", "Rotate to previous 45 degrees (L)")},
    {true, QT_TRANSLATE_NOOP("Hints", "Rotate clockwise (Shift + >)")},
    {true, QT_TRANSLATE_NOOP("Hints", "Rotate counter-clockwise (Shift + <)")},
    {true, QT_TRANSLATE_NOOP("Hints", "Move Inwards")},
    {true, QT_TRANSLATE_NOOP("Hints", "Move Outwards")},
    {true, QT_TRANSLATE_NOOP("Hints", "Reduce Distance (shift + arrow keys)")},
    {true, QT_TRANSLATE_NOOP("Hints", "Extend Distance (shift + arrow keys)")},
    {false, QT_TRANSLATE_NOOP("Hints", "Rotate to next 45 degrees (Alt + F)")},
    {false, QT_TRANSLATE_NOOP("Hints", "Rotate to previous 45 degrees (Alt + L)")},
    {true, QT_TRANSLATE_NOOP("Hints", "Rotate clockwise (Alt + >)")},
    {true, QT_TRANSLATE_NOOP("Hints", "Rotate counter-clockwise (Alt + <)")},
    {true, QT_TRANSLATE_NOOP("Hints", "Move Inwards")},
    {true, QT_TRANSLATE_NOOP("Hints", "Move Outwards")},
    {true, QT_TRANSLATE_NOOP("Hints", "Reduce Distance (shift + alt + arrow keys)")},
    {true, QT_TRANSLATE_NOOP("Hints", "Extend Distance (shift + alt + arrow keys)")},
    {true, QT_TRANSLATE_NOOP("Hints", "Move Left (left arrow)")},
    {true, QT_TRANSLATE_NOOP("Hints", "Move Up (up arrow)")},
    {true, QT_TRANSLATE_NOOP("Hints", "Move Right (right arrow)")},
    {true, QT_TRANSLATE_NOOP("Hints", "Move Down (down arrow)")},
};

// The enum's value is the index, so the rows of the table must stay in the order of ButtonId; a
// row out of place would give a button another one's hint and step behaviour.
const ButtonInfo& info(ButtonId b) {
    return Buttons[size_t(b)];
}

// Other modifier bits, such as Meta or the keypad flag, do not count.
bool anyModifier(Qt::KeyboardModifiers m) {
    return m & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
}

} // namespace

PointerController::PointerController(InstrumentState& state, InstrumentScene& scene, StepActions& steps,
                                     CursorTable& cursors, const Options& options)
    : m_state(state), m_scene(scene), m_steps(steps), m_cursors(cursors), m_options(options) {}

QString PointerController::hintOf(ButtonId b) const {
    if (b == ButtonId::Close) {
        // What the close button does: hide to the tray only where there is one to come back from.
        const bool hides = m_options.trayIcon && m_options.rightClickMenu && platform().hasSystemTray();
        return hides ? QCoreApplication::translate("Hints", "Hide Tarvel in System Tray (H)")
                     : QCoreApplication::translate("Hints", "Exit Tarvel (Q)");
    }
    // The table is a compile-time constant and can only mark its texts for translation; the
    // translation itself is looked up here, at each call.
    return QCoreApplication::translate("Hints", info(b).hint);
}

void PointerController::setCursor(CursorShape shape) {
    m_cursors.setAppCursor(shape);
}

void PointerController::setHint(const QString& text, const QRect& area) {
    // Callers may repeat the same hint on every mouse move, and only a real change is signalled.
    // m_hintShown is part of the test because the same hint has to be announced again after
    // hideHint().
    const bool changed = !m_hintShown || text != m_hint || area != m_hintArea;
    m_hint = text;
    m_hintArea = area;
    m_hintShown = true;
    if (changed) emit hintChanged();
}

void PointerController::hideHint() {
    if (!m_hintShown) return;
    m_hintShown = false;
    emit hintChanged();
}

// Slide B lies above slide A and both lie above the base, so a button is covered only by the
// slides above the part it sits on. Without this a press on slide B could set off a base button
// hidden beneath it.
bool PointerController::isOccluded(ButtonId b, QPoint pos) const {
    switch (m_scene.mountOf(b)) {
    case Mount::SlideB: return false;
    case Mount::SlideA: return InstrumentScene::isOn(m_scene.slideB(), pos);
    case Mount::Base:
        return InstrumentScene::isOn(m_scene.slideA(), pos) || InstrumentScene::isOn(m_scene.slideB(), pos);
    }
    return false;
}

void PointerController::press(QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    if (button != Qt::LeftButton) return;
    // The user turned to the instrument itself: a half-typed value would only surprise later.
    m_state.endValueEntry();
    m_held = true;
    m_laid = false;
    const bool modified = anyModifier(modifiers);
    const int step = modified ? BigStep : SmallStep;
    m_target = DragTarget::None;
    m_dragging = false;
    m_dragMoved = false;
    // Where the base and the pointer were at the press. They stay fixed through the drag, because
    // moveBaseConstrained() measures from here and not from the last move.
    m_pressBase = QPoint(m_state.baseX, m_state.baseY);
    m_pressPos = m_last = pos;

    // Buttons go before layers, since they lie on them. A hit returns with m_dragging still false,
    // so later moves go to hoverPass() with m_held set and no dragStarted() is sent.
    for (ButtonId b : allButtons()) {
        // `step` may be 10 even for a button that is not modifier-sensitive; that does no harm, as
        // the actions of those buttons take no step.
        if (pressButton(b, info(b).modifierSensitive && modified, pos)) {
            startPressAction(b, step);
            return;
        }
    }
    // The picture on screen is not the one the layers show; a press on it would act on what the user cannot see.
    if (m_state.needsBlit) return;
    // Set before the layers are tested, so a press that hits none of them still counts as a drag,
    // with the target None, and dragTo() then moves nothing.
    m_dragging = true;
    // The first hit wins, so the order is part of the behaviour: where slide B lies over slide A
    // or the base, the press takes slide B.
    const std::pair<const Layer*, DragTarget> order[] = {{m_scene.slideB(), DragTarget::SlideB},
                                                         {m_scene.colorBarB(), DragTarget::ColorBarB},
                                                         {m_scene.slideA(), DragTarget::SlideA},
                                                         {m_scene.colorBarA(), DragTarget::ColorBarA},
                                                         {m_scene.base(), DragTarget::Base}};
    for (const auto& [layer, target] : order)
        if (InstrumentScene::isOn(layer, pos)) {
            m_target = target;
            break;
        }
    updateDragCursor(pos, modifiers, true);
    emit dragStarted();
}

bool PointerController::pressButton(ButtonId b, bool modified, QPoint pos) {
    // A button without a Normal layer is skipped. One that has it must have its Down and Over
    // layers too, as these are used without a test.
    RotatedLayer* normal = m_scene.button(b, Look::Normal);
    if (!normal) return false;
    RotatedLayer* down = m_scene.button(b, Look::Down);
    // The Normal layer decides the hit whichever look is showing, so the area that reacts stays
    // the same while the button is down.
    if (isOccluded(b, pos) || !InstrumentScene::isOn(normal, pos)) return false;
    down->setVisible(true);
    m_scene.button(b, Look::Over)->setVisible(false);
    setCursor(modified ? CursorShape::DownPlus : CursorShape::Down);
    m_state.needsBlit = true;
    m_target = DragTarget::Button;
    return true;
}

// Held starts an action that goes with the press, and endPress() ends it through stopRepeat(). The
// sign gives the direction and `step` the size: MoveLeft pressed with Shift becomes
// stepInstrument(-10, true, Held).
void PointerController::startPressAction(ButtonId b, int step) {
    constexpr StepMode Held = StepMode::Held;
    switch (b) {
    case ButtonId::FlipA: m_steps.flipSlide(Slide::A, true, Held); break;
    case ButtonId::FlipMinusA: m_steps.flipSlide(Slide::A, false, Held); break;
    case ButtonId::AngleA: m_steps.stepSlideAngle(Slide::A, step, Held); break;
    case ButtonId::AngleMinusA: m_steps.stepSlideAngle(Slide::A, -step, Held); break;
    case ButtonId::LeftA: m_steps.stepAlongSlide(Slide::A, -step, Held); break;
    case ButtonId::RightA: m_steps.stepAlongSlide(Slide::A, step, Held); break;
    case ButtonId::InA: m_steps.stepSlideLength(Slide::A, -step, Held); break;
    case ButtonId::OutA: m_steps.stepSlideLength(Slide::A, step, Held); break;
    case ButtonId::FlipB: m_steps.flipSlide(Slide::B, true, Held); break;
    case ButtonId::FlipMinusB: m_steps.flipSlide(Slide::B, false, Held); break;
    case ButtonId::AngleB: m_steps.stepSlideAngle(Slide::B, step, Held); break;
    case ButtonId::AngleMinusB: m_steps.stepSlideAngle(Slide::B, -step, Held); break;
    case ButtonId::LeftB: m_steps.stepAlongSlide(Slide::B, -step, Held); break;
    case ButtonId::RightB: m_steps.stepAlongSlide(Slide::B, step, Held); break;
    case ButtonId::InB: m_steps.stepSlideLength(Slide::B, -step, Held); break;
    case ButtonId::OutB: m_steps.stepSlideLength(Slide::B, step, Held); break;
    case ButtonId::MoveLeft: m_steps.stepInstrument(-step, true, Held); break;
    case ButtonId::MoveUp: m_steps.stepInstrument(-step, false, Held); break;
    case ButtonId::MoveRight: m_steps.stepInstrument(step, true, Held); break;
    case ButtonId::MoveDown: m_steps.stepInstrument(step, false, Held); break;
    case ButtonId::Close:
    case ButtonId::ColorSlideA:
    case ButtonId::ColorSlideB:
    case ButtonId::Menu: break; // these act on release
    }
}

void PointerController::move(QPoint pos, Qt::KeyboardModifiers modifiers) {
    // This includes a button being held: hoverPass() then moves the pressed look along with the
    // pointer.
    if (!m_dragging) {
        hoverPass(pos, modifiers);
        return;
    }
    hideHint();
    // An event at the same place is no movement: it leaves m_dragMoved as it is, so a press
    // without motion does not pass for a drag.
    if (pos != m_last) {
        if (!m_cursors.shows(CursorShape::Down) && !m_cursors.shows(CursorShape::DownPlus))
            updateDragCursor(pos, modifiers, true);
        dragTo(pos, modifiers);
        m_dragMoved = true;
    }
    // Only after dragTo(), which takes the distance from m_last to `pos`; set earlier, each step
    // would come out as zero.
    m_last = pos;
}

void PointerController::dragTo(QPoint pos, Qt::KeyboardModifiers modifiers) {
    // The pointer moves the slide on from where it put it, not from where a frame laid it.
    followPointer();
    const bool alt = modifiers & Qt::AltModifier, shift = modifiers & Qt::ShiftModifier;
    // Alt only turns a slide, Shift only extends it; Alt wins. A colour bar only turns its slide.
    const DragLocks slideLocks{!alt && shift, alt};
    // The first flag holds the angle and the second the length. Alt and Shift together give
    // {false, true} above, the same as for a colour bar.
    const DragLocks turnOnly{false, true};
    const QPointF pivot = m_scene.pivot(m_state);
    const bool link = m_options.linkAngles;
    switch (m_target) {
    case DragTarget::Base:
        // With a modifier the place is worked out from the press, without one from the last move.
        // Pressing Shift in mid-drag therefore puts the base on a line through its starting place,
        // and letting go moves it on from there.
        if (anyModifier(modifiers)) {
            moveBaseConstrained(pos, modifiers);
        } else {
            m_state.baseX += pos.x() - m_last.x();
            m_state.baseY += pos.y() - m_last.y();
        }
        m_state.needsFrame = true;
        break;
    case DragTarget::SlideA: dragSlide(m_state, pivot, Slide::A, m_last, pos, slideLocks, link); break;
    case DragTarget::SlideB: dragSlide(m_state, pivot, Slide::B, m_last, pos, slideLocks, link); break;
    case DragTarget::ColorBarA: dragSlide(m_state, pivot, Slide::A, m_last, pos, turnOnly, link); break;
    case DragTarget::ColorBarB: dragSlide(m_state, pivot, Slide::B, m_last, pos, turnOnly, link); break;
    case DragTarget::None:
    case DragTarget::Button: break;
    }
}

void PointerController::moveBaseConstrained(QPoint pos, Qt::KeyboardModifiers modifiers) {
    constexpr double Degrees = 180 / std::numbers::pi;
    const int dx = pos.x() - m_pressPos.x(), dy = pos.y() - m_pressPos.y();
    const float distance = std::sqrt(float(dx) * float(dx) + float(dy) * float(dy));
    // atan() only covers -90 to 90 degrees, so the left half is turned by 180. Screen y grows
    // downwards: dx -10 and dy 10 give -45, then -225, and with the 360 added below 135, which is
    // down and left. dx 0 is set apart to avoid dividing by zero; with dy 0 as well the angle does
    // not matter, because the distance is 0.
    double theta = dx != 0 ? std::atan(double(dy) / dx) * Degrees - (dx < 0 ? 180 : 0) : (dy < 0 ? 270 : 90);
    if (theta < 0) theta += 360;
    if (theta >= 360) theta -= 360;
    // Ctrl keeps to slide B's directions, Alt to slide A's, Shift to the screen's; Ctrl wins over Alt.
    const double reference = (modifiers & Qt::ControlModifier) ? m_state.angleB
                             : (modifiers & Qt::AltModifier)   ? m_state.angleA
                                                               : 0.0;
    // Each allowed direction owns the half-open range from half a step before it to half a step after it.
    double offset = std::fmod(theta - reference, 360.0);
    // fmod() keeps the sign of its first argument, so a direction just before the reference comes
    // out negative.
    if (offset < 0) offset += 360;
    // With a reference of 30, a direction of 50 has offset 20, and 42.5 / 45 rounds down to 0,
    // which gives 30; a direction of 60 has offset 30, and 52.5 / 45 rounds down to 1, which gives
    // 75. An offset near 360 reaches the eighth step, a full turn, which is the reference
    // direction again.
    const double snapped = reference + std::floor((offset + ConstrainedStep / 2) / ConstrainedStep) * ConstrainedStep;
    // The base goes the pointer's whole distance along the snapped direction, not just the part
    // that lies along it. With Shift, dx 30 and dy 10 make a distance of 31.6 at 18 degrees; that
    // snaps to 0, so the base moves 32 to the right and 0 down.
    m_state.baseX = m_pressBase.x() + int(roundHalfEven(std::cos(snapped / Degrees) * distance));
    m_state.baseY = m_pressBase.y() + int(roundHalfEven(std::sin(snapped / Degrees) * distance));
}

void PointerController::hoverPass(QPoint pos, Qt::KeyboardModifiers modifiers) {
    const bool modified = anyModifier(modifiers);
    bool hovered = false;
    // The loop goes on after a hit, because hoverButton() also takes the looks off buttons the
    // pointer has left. `hovered` tells the later ones to show no look.
    for (ButtonId b : allButtons())
        if (hoverButton(b, info(b).modifierSensitive && modified, hovered, pos)) hovered = true;
    // The first pass after a button is let go keeps target, cursor and hint even with no button
    // under the pointer. The flag is cleared below, so this holds for one pass only.
    if (!m_justReleased && !hovered) {
        // Must come before updateDragCursor(), which leaves the cursor alone while the target is a
        // button.
        m_target = DragTarget::None;
        updateDragCursor(pos, modifiers, false);
        // The read-out's own hint: the angles that come with the reading.
        const RotatedLayer* readout = m_scene.readout();
        if (!m_dragging && readout && !m_state.relatedText.isEmpty() && InstrumentScene::isOn(readout, pos))
            setHint(m_state.relatedText, readout->screenBounds().toQRect());
        else
            hideHint();
    }
    m_justReleased = false;
    m_last = pos;
}

bool PointerController::hoverButton(ButtonId b, bool modified, bool suppress, QPoint pos) {
    RotatedLayer* normal = m_scene.button(b, Look::Normal);
    if (!normal || isOccluded(b, pos)) return false;
    RotatedLayer* down = m_scene.button(b, Look::Down);
    RotatedLayer* over = m_scene.button(b, Look::Over);
    const bool on = InstrumentScene::isOn(normal, pos);
    // While the mouse button is held, a button the pointer enters shows the pressed look, even if
    // the press began on another one; fireReleaseActions() goes by that look.
    if (m_held) {
        if (on) {
            over->setVisible(false);
            down->setVisible(true);
        }
    } else {
        // Taking the pressed look off first lets the test below show the hover look again when
        // release() calls hoverPass().
        down->setVisible(false);
    }
    // True only on entering the button, as afterwards one of the two looks is visible. The hint is
    // therefore set once and stays up until a pass finds no button.
    if (!over->isVisible() && !down->isVisible() && on) {
        over->setVisible(true);
        down->setVisible(false);
        if (m_options.tooltips) setHint(hintOf(b), normal->screenBounds().toQRect());
        m_state.needsBlit = true;
    }
    // Only the first button under the pointer shows a look; a later one there still takes the cursor.
    if (suppress || (over->isVisible() && !on)) {
        over->setVisible(false);
        m_state.needsBlit = true;
    }
    if (suppress || (down->isVisible() && !on)) {
        down->setVisible(false);
        m_state.needsBlit = true;
    }
    if (!on) return false;
    // Tells updateDragCursor() to keep the cursor chosen here, and release() to run another hover
    // pass.
    m_target = DragTarget::Button;
    if (m_held)
        setCursor(modified ? CursorShape::DownPlus : CursorShape::Down);
    else
        setCursor(modified ? CursorShape::PointerPlus : CursorShape::Pointer);
    m_dragging = false;
    return true;
}

// `pressed` chooses between the grabbing shapes and the open hands. The choice follows the same
// rules as the drag itself, so the cursor shows in advance what a drag with these modifiers would
// do. A place that is on no layer keeps the cursor it has.
void PointerController::updateDragCursor(QPoint pos, Qt::KeyboardModifiers modifiers, bool pressed) {
    const bool alt = modifiers & Qt::AltModifier, shift = modifiers & Qt::ShiftModifier,
               ctrl = modifiers & Qt::ControlModifier;
    const auto on = [&](const Layer* l) { return InstrumentScene::isOn(l, pos); };
    const bool onSlideOrBar =
        on(m_scene.slideA()) || on(m_scene.colorBarA()) || on(m_scene.slideB()) || on(m_scene.colorBarB());
    // Colour bar A counts only where slide B does not cover it, since a press there would take
    // slide B.
    const bool turnOnly = alt || (on(m_scene.colorBarA()) && !on(m_scene.slideB())) || on(m_scene.colorBarB());
    const bool link = m_options.linkAngles;
    const bool onSlideTarget = m_target == DragTarget::SlideA || m_target == DragTarget::SlideB;

    // Slides and bars: the kind of drag; the base: the kind of move. Anything else keeps the cursor it has.
    if (pressed) {
        // The target of the press decides, not what is under the pointer now: a slide keeps its
        // grabbing cursor when the pointer runs off it, and a base drag that passes over a slide
        // does not take the slide's cursor.
        if (m_target != DragTarget::Base && m_target != DragTarget::Button &&
            ((m_dragging && onSlideTarget) || onSlideOrBar)) {
            // Turning comes before extending, just as Alt wins over Shift in dragTo(); the link
            // shape shows only for a free drag.
            setCursor(turnOnly ? CursorShape::GrabRotate
                      : shift  ? CursorShape::GrabExtend
                      : link   ? CursorShape::GrabLink
                               : CursorShape::Grab);
        } else if (onSlideTarget || m_target == DragTarget::Button) {
            return;
        } else if ((m_dragging && m_target == DragTarget::Base) || on(m_scene.base())) {
            // Alt and Ctrl come before Shift, as in moveBaseConstrained(), where they replace the
            // screen's directions with those of a slide.
            setCursor(alt || ctrl ? CursorShape::GrabRelative : shift ? CursorShape::GrabMove : CursorShape::Grab);
        }
        return;
    }
    // hoverButton() has already chosen the cursor for a button.
    if (m_target == DragTarget::Button) return;
    if (onSlideOrBar)
        setCursor(turnOnly ? CursorShape::HandRotate
                  : shift  ? CursorShape::HandExtend
                  : link   ? CursorShape::HandLink
                           : CursorShape::Hand);
    else if (on(m_scene.base()))
        setCursor(alt || ctrl ? CursorShape::HandRelative : shift ? CursorShape::HandMove : CursorShape::Hand);
}

void PointerController::release(QPoint pos, Qt::KeyboardModifiers modifiers) {
    const bool onButton = m_target == DragTarget::Button;
    // The order matters. endPress() stops the repeat and clears m_held before a handler of the
    // signals runs, but leaves the pressed looks, which fireReleaseActions() needs. hoverPass()
    // removes them and so must come last.
    endPress();
    fireReleaseActions(pos);
    // The pressed look goes with the button, so that the next click on it is a click again however soon it
    // comes; the pointer still on it shows its hover look.
    if (onButton) hoverPass(pos, modifiers);
}

void PointerController::endPress() {
    m_held = false;
    // A slide laid on an edge stays there.
    m_laid = false;
    m_steps.stopRepeat();
    if (m_dragging) {
        // m_target keeps its last value, so from here on m_dragging alone makes draggedSlide()
        // return nothing.
        m_dragging = false;
        // Smooth edges are rebuilt against the desktop once the drag ends.
        if (m_options.smoothEdges) m_state.needsFrame = true;
    }
    // Only the plain grab changes to its open hand here; the shapes for turning, extending and the
    // rest wait for the next updateDragCursor().
    if (m_cursors.shows(CursorShape::Grab)) {
        setCursor(CursorShape::Hand);
    } else if (m_cursors.shows(CursorShape::Down)) {
        setCursor(CursorShape::Pointer);
        // Makes the next hoverPass() leave the cursor just set, should it find no button under the
        // pointer.
        m_justReleased = true;
    } else if (m_cursors.shows(CursorShape::DownPlus)) {
        setCursor(CursorShape::PointerPlus);
        m_justReleased = true;
    }
}

void PointerController::fireReleaseActions(QPoint pos) {
    // Each fires where its pressed look shows under the pointer, whichever button the press began on. The
    // scene may be rebuilt by an action, so the layers are looked up afresh for each.
    const auto fires = [&](ButtonId b) {
        // A button gone from a rebuilt scene gives null here and does not fire.
        const RotatedLayer* down = m_scene.button(b, Look::Down);
        return down && down->isVisible() && InstrumentScene::isOn(m_scene.button(b, Look::Normal), pos);
    };
    // These four are the buttons for which startPressAction() does nothing. Sliding off one before
    // letting go takes its pressed look away, and with it the action.
    if (fires(ButtonId::Close)) emit closeClicked();
    if (fires(ButtonId::ColorSlideA)) emit slideColorClicked(Slide::A);
    if (fires(ButtonId::ColorSlideB)) emit slideColorClicked(Slide::B);
    if (fires(ButtonId::Menu)) emit menuClicked(pos);
}

void PointerController::leave() {
    // A press or drag that is still on goes on with its cursor outside the window.
    if (!m_held && !m_dragging) m_cursors.pauseAnimation();
}

// Ends a press without its action: the pressed looks are removed and nothing is fired, so a
// release that still arrives finds no button to fire. The hint goes in any case, even with no
// press to end.
void PointerController::cancel() {
    hideHint();
    if (!m_held && !m_dragging) return;
    endPress();
    for (ButtonId b : allButtons())
        if (RotatedLayer* down = m_scene.button(b, Look::Down); down && down->isVisible()) {
            down->setVisible(false);
            m_state.needsBlit = true;
        }
}

// A colour bar counts as its slide, since dragging it turns that slide.
std::optional<Slide> PointerController::draggedSlide() const {
    if (!m_dragging) return std::nullopt;
    switch (m_target) {
    case DragTarget::SlideA:
    case DragTarget::ColorBarA: return Slide::A;
    case DragTarget::SlideB:
    case DragTarget::ColorBarB: return Slide::B;
    case DragTarget::None:
    case DragTarget::Base:
    case DragTarget::Button: break;
    }
    return std::nullopt;
}

// The angle the pointer gave the slide, even while layAt() shows another: after 43 is laid at 45
// this still returns 43. Without a dragged slide it returns 0, which is also a valid angle, so
// draggedSlide() has to be asked first.
float PointerController::pointerAngle() const {
    const std::optional<Slide> slide = draggedSlide();
    if (!slide) return 0;
    return m_laid ? m_pointerAngle : m_state.angle(*slide);
}

void PointerController::layAt(float angle) {
    const std::optional<Slide> slide = draggedSlide();
    if (!slide) return;
    // Takes back an earlier laying first; otherwise the laid angle would be saved below as the
    // pointer's own.
    followPointer();
    const Slide other = *slide == Slide::A ? Slide::B : Slide::A;
    m_pointerAngle = m_state.angle(*slide);
    m_otherAngle = m_state.angle(other);
    m_laid = true;
    // Linked slides keep the angle between them. With A at 43 and B at 100, laying A at 45 turns B
    // to 102, and followPointer() later brings back 43 and 100.
    if (m_options.linkAngles) m_state.angle(other) += angle - m_pointerAngle;
    m_state.angle(*slide) = angle;
    m_state.needsFrame = true;
}

void PointerController::followPointer() {
    const std::optional<Slide> slide = draggedSlide();
    // Does nothing unless a slide is laid, so it can be called before every drag step.
    if (!m_laid || !slide) return;
    m_laid = false;
    m_state.angle(*slide) = m_pointerAngle;
    // The other slide gets its saved angle back, not a difference subtracted, so laying it again
    // and again adds up no rounding error.
    if (m_options.linkAngles) m_state.angle(*slide == Slide::A ? Slide::B : Slide::A) = m_otherAngle;
    m_state.needsFrame = true;
}
