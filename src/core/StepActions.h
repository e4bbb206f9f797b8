#pragma once

#include <QPoint>
#include <QPointF>

#include <optional>

#include "InstrumentState.h"

// The pointer as the step actions see it, in window pixels, and the repeat of a held button's action.
class MotionPort {
public:
    virtual ~MotionPort() = default;
    virtual QPoint pointer() = 0;
    virtual void placePointer(QPoint windowPos) = 0;
    // The action just taken is to repeat while its button is held, at most once per `minIntervalMs`.
    virtual void armRepeat(int minIntervalMs) = 0;
    virtual void stopRepeat() = 0;
};

// How a step is taken: once (a key), or held (an on-skin button: it repeats, and the pointer follows the
// button so that it stays on it while the instrument moves under it).
enum class StepMode { Once, Held };

// The actions that move the instrument in fixed steps, and the repeat of the one a held button started.
// They change the state and ask for a frame; they never draw. Positive steps turn a slide clockwise,
// lengthen it, or move the instrument the way the slide points, or right and down.
class StepActions {
public:
    StepActions(InstrumentState& state, MotionPort& port) : m_state(state), m_port(port) {}

    // Where the pivot lies from the base's corner, and whether each slide's in and out buttons sit on the base
    // (they stay put) or on the slide (they move with its end, and the pointer with them).
    void setPivotOffset(QPointF offset) { m_pivotOffset = offset; }
    void setLengthButtonsOnBase(Slide slide, bool inOnBase, bool outOnBase);

    // To the next (or previous) multiple of 45 degrees, kept in [0, 360).
    void flipSlide(Slide slide, bool forward, StepMode mode);
    void stepSlideAngle(Slide slide, int step, StepMode mode);
    void stepAlongSlide(Slide slide, int step, StepMode mode);
    void stepSlideLength(Slide slide, int step, StepMode mode);
    void stepInstrument(int step, bool horizontal, StepMode mode);

    // One more step of the action the last held press started.
    void repeatStep();
    void stopRepeat() { m_port.stopRepeat(); }

    // How many steps were taken so far, for whoever follows them, and the slide the last one turned or changed:
    // none when it moved the whole instrument.
    quint32 stepsTaken() const { return m_stepsTaken; }
    std::optional<Slide> lastSteppedSlide() const { return m_lastSteppedSlide; }

private:
    enum class Repeat { MoveXY, MoveAlong, Length, Turn };

    QPointF pivot() const;
    void startFollowingTurn(float degrees);
    void placeAlong(QPoint start, float angle, int distance);
    bool lengthFollows(Slide slide, int step) const;
    void arm(Repeat action, Slide slide, int minIntervalMs);
    void turn(Slide slide, float degrees);
    void noteStep(std::optional<Slide> slide);

    InstrumentState& m_state;
    MotionPort& m_port;
    QPointF m_pivotOffset;
    bool m_inOnBase[2] = {true, true};
    bool m_outOnBase[2] = {true, true};

    // Shared by every caller: a key step taken while a button repeats changes what the repeat uses.
    Repeat m_action = Repeat::MoveXY;
    Slide m_slide = Slide::A;
    int m_repeatStep = 0;
    int m_moveStep = 0;
    bool m_moveHorizontal = true;
    int m_travel = 0;
    QPoint m_baseStart;
    QPoint m_pointerStart;
    float m_pointerRadius = 0;
    float m_pointerAngle = 0;
    quint32 m_stepsTaken = 0;
    std::optional<Slide> m_lastSteppedSlide;
};

// A turn of a slide by `degrees`, kept in (-90, 270] when it starts there; other angles move by one turn at
// most.
float turnedAngle(float angle, float degrees);
