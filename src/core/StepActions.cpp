/*
 * Takes the instrument's fixed steps: each one changes the state, counts itself in noteStep() and,
 * for a whole move or a turn, asks for a frame. A held step also moves the pointer through the
 * port and arms a repeat. repeatStep() then goes on from the fields the press left behind (action,
 * slide, step, travel, start points, pointer angle and radius), so it needs a held step before it.
 * Moves along a slide and turns are worked out from stored values instead of rounded pixels, which
 * keeps long repeats from drifting.
 */
#include "StepActions.h"

#include "Geometry.h"
#include "RepeatTimer.h"
#include "formats/NumberFormat.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double Radians = std::numbers::pi / 180;

int rounded(double v) {
    return int(roundHalfEven(v));
}

// Each axis is rounded on its own, and y grows downwards, so positive angles run clockwise: 10
// pixels at 45 degrees give (7, 7).
QPoint along(QPoint start, float angle, double distance) {
    return start + QPoint(rounded(std::cos(angle * Radians) * distance), rounded(std::sin(angle * Radians) * distance));
}

int index(Slide s) {
    return s == Slide::A ? 0 : 1;
}

} // namespace

// Only one full turn is corrected, with -90 excluded and 270 included: 270 + 1 becomes -89, and
// -89 - 1 becomes 270. An angle that starts far outside stays outside, as 800 + 1 becomes 441.
float turnedAngle(float angle, float degrees) {
    angle += degrees;
    if (angle <= -90) angle += 360;
    if (angle > 270) angle -= 360;
    return angle;
}

void StepActions::setLengthButtonsOnBase(Slide slide, bool inOnBase, bool outOnBase) {
    m_inOnBase[index(slide)] = inOnBase;
    m_outOnBase[index(slide)] = outOnBase;
}

QPointF StepActions::pivot() const {
    return QPointF(m_state.baseX, m_state.baseY) + m_pivotOffset;
}

void StepActions::noteStep(std::optional<Slide> slide) {
    ++m_stepsTaken;
    m_lastSteppedSlide = slide;
}

// Callers fill in the step fields before they arm, so the first repeat finds them ready.
void StepActions::arm(Repeat action, Slide slide, int minIntervalMs) {
    m_action = action;
    m_slide = slide;
    m_port.armRepeat(minIntervalMs);
}

// Stores the pointer as an angle and a radius around the pivot, with the first step already added.
// Turned by 45 degrees, a pointer 50 pixels out at 0 degrees lands 35 right of and 35 below the
// pivot.
void StepActions::startFollowingTurn(float degrees) {
    const QPoint p = m_port.pointer();
    const QPointF o = pivot();
    m_pointerAngle = float(pivotAngle(float(p.x()), float(p.y()), o) / Radians + degrees);
    m_pointerRadius = float(std::hypot(p.x() - o.x(), p.y() - o.y()));
    m_port.placePointer(QPoint(rounded(o.x() + std::cos(m_pointerAngle * Radians) * m_pointerRadius),
                               rounded(o.y() + std::sin(m_pointerAngle * Radians) * m_pointerRadius)));
}

void StepActions::placeAlong(QPoint start, float angle, int distance) {
    m_port.placePointer(along(start, angle, distance));
}

void StepActions::flipSlide(Slide slide, bool forward, StepMode mode) {
    const float a = normalizeAngle(m_state.angle(slide));
    // An angle already on a multiple still moves on: forward, 50 gives 90 and 90 gives 135;
    // backward, 50 and 90 both give 45.
    float next = forward ? std::floor(a / 45) * 45 + 45 : std::ceil(a / 45) * 45 - 45;
    next = normalizeAngle(next);
    // Can be a full turn off, as 315 going forward to 0 gives -315 instead of 45. The pointer is
    // placed by sine and cosine, so it ends at the same spot.
    m_repeatStep = rounded(next - m_state.angle(slide));
    if (mode == StepMode::Held) {
        startFollowingTurn(float(m_repeatStep));
        // The first step may be a partial one onto the grid; from there each repeat is a whole 45
        // degrees.
        m_repeatStep = forward ? 45 : -45;
        arm(Repeat::Turn, slide, RepeatTimer::FlipIntervalMs);
    }
    m_state.angle(slide) = next;
    m_state.needsFrame = true;
    noteStep(slide);
}

void StepActions::stepSlideAngle(Slide slide, int step, StepMode mode) {
    m_state.angle(slide) = turnedAngle(m_state.angle(slide), float(step));
    m_repeatStep = step;
    m_state.needsFrame = true;
    if (mode == StepMode::Held) {
        startFollowingTurn(float(step));
        arm(Repeat::Turn, slide, RepeatTimer::StepIntervalMs);
    }
    noteStep(slide);
}

void StepActions::stepAlongSlide(Slide slide, int step, StepMode mode) {
    const float angle = m_state.angle(slide);
    if (mode == StepMode::Held) {
        m_pointerStart = m_port.pointer();
        placeAlong(m_pointerStart, angle, step);
    }
    m_moveStep = step;
    m_travel = step;
    // Taken before the base moves, because repeats measure the whole travel from here.
    m_baseStart = QPoint(m_state.baseX, m_state.baseY);
    const QPoint base = along(m_baseStart, angle, step);
    m_state.baseX = base.x();
    m_state.baseY = base.y();
    if (mode == StepMode::Held) arm(Repeat::MoveAlong, slide, RepeatTimer::StepIntervalMs);
    m_state.needsFrame = true;
    noteStep(std::nullopt);
}

// The pointer follows only a button that rides on the slide. A slide of length 0 cannot shrink, so
// its end, and the pointer, stay.
bool StepActions::lengthFollows(Slide slide, int step) const {
    const int i = index(slide);
    return (step > 0 && !m_outOnBase[i]) || (step < 0 && m_state.length(slide) > 0 && !m_inOnBase[i]);
}

void StepActions::stepSlideLength(Slide slide, int step, StepMode mode) {
    // Asked before the length changes: a step of -1 from length 1 still moves the button, though
    // the length is 0 afterwards.
    if (mode == StepMode::Held && lengthFollows(slide, step)) {
        m_pointerStart = m_port.pointer();
        placeAlong(m_pointerStart, m_state.angle(slide), step);
    }
    m_state.changeLength(slide, float(step));
    m_repeatStep = step;
    m_travel = step;
    if (mode == StepMode::Held) arm(Repeat::Length, slide, RepeatTimer::StepIntervalMs);
    noteStep(slide);
}

void StepActions::stepInstrument(int step, bool horizontal, StepMode mode) {
    if (mode == StepMode::Held)
        m_port.placePointer(m_port.pointer() + (horizontal ? QPoint(step, 0) : QPoint(0, step)));
    m_moveStep = step;
    m_moveHorizontal = horizontal;
    (horizontal ? m_state.baseX : m_state.baseY) += step;
    // The slide is only a filler here; a MoveXY repeat does not use it.
    if (mode == StepMode::Held) arm(Repeat::MoveXY, Slide::A, RepeatTimer::StepIntervalMs);
    m_state.needsFrame = true;
    noteStep(std::nullopt);
}

void StepActions::turn(Slide slide, float degrees) {
    m_state.angle(slide) = turnedAngle(m_state.angle(slide), degrees);
    m_state.needsFrame = true;
    // Turned from the stored angle, not from the pointer's rounded position, so errors do not add
    // up over many repeats.
    m_pointerAngle = turnedAngle(m_pointerAngle, degrees);
    const QPointF o = pivot();
    m_port.placePointer(QPoint(rounded(o.x() + std::cos(m_pointerAngle * Radians) * m_pointerRadius),
                               rounded(o.y() + std::sin(m_pointerAngle * Radians) * m_pointerRadius)));
}

void StepActions::repeatStep() {
    const float angle = m_state.angle(m_slide);
    switch (m_action) {
    case Repeat::MoveXY: {
        // Whole pixels along one axis lose nothing to rounding, so this repeat can build on the
        // current positions and needs no start point.
        const QPoint p = m_port.pointer();
        const QPoint by = m_moveHorizontal ? QPoint(m_moveStep, 0) : QPoint(0, m_moveStep);
        m_state.baseX += by.x();
        m_state.baseY += by.y();
        m_port.placePointer(p + by);
        m_state.needsFrame = true;
        break;
    }
    case Repeat::MoveAlong: {
        // The total travel is rounded once. At 45 degrees ten steps of 1 move the base by 7 on
        // each axis; adding up single rounded steps would give 10.
        m_travel += m_moveStep;
        const QPoint base = along(m_baseStart, angle, m_travel);
        m_state.baseX = base.x();
        m_state.baseY = base.y();
        placeAlong(m_pointerStart, angle, m_travel);
        m_state.needsFrame = true;
        break;
    }
    case Repeat::Length:
        m_state.changeLength(m_slide, float(m_repeatStep));
        m_travel += m_repeatStep;
        if (lengthFollows(m_slide, m_repeatStep)) placeAlong(m_pointerStart, angle, m_travel);
        break;
    case Repeat::Turn: turn(m_slide, float(m_repeatStep)); break;
    }
    const bool movesAll = m_action == Repeat::MoveXY || m_action == Repeat::MoveAlong;
    noteStep(movesAll ? std::nullopt : std::optional<Slide>(m_slide));
}
