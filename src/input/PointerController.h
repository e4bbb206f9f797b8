#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

#include "core/InstrumentState.h"
#include "skin/ButtonId.h"

class CursorTable;
class InstrumentScene;
class Options;
class StepActions;
enum class CursorShape;

// What the pointer holds or hovers.
enum class DragTarget { None, Base, SlideA, SlideB, ColorBarA, ColorBarB, Button };

// Everything the mouse does to the instrument: pressing and holding the on-skin buttons, dragging the base,
// the slides and the colour bars, the buttons' hover looks and hints, and the cursor that tells what a press
// would do. It changes the state and the buttons' looks and asks for a frame or a blit; it never draws.
// Positions are window pixels.
class PointerController : public QObject {
    Q_OBJECT
public:
    PointerController(InstrumentState& state, InstrumentScene& scene, StepActions& steps, CursorTable& cursors,
                      const Options& options);

    void press(QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void move(QPoint pos, Qt::KeyboardModifiers modifiers);
    // Any mouse button came up.
    void release(QPoint pos, Qt::KeyboardModifiers modifiers);
    // The window lost the pointer (focus, a menu, a grab): a hold or drag ends as a release would, without its
    // actions.
    void cancel();
    // The pointer went over another window, where another cursor shows: ours rests until it comes back.
    void leave();
    // Sets the cursor for what lies under `pos`: the base, a slide or a bar, hovered or held.
    void updateDragCursor(QPoint pos, Qt::KeyboardModifiers modifiers, bool pressed);

    bool isDragging() const { return m_dragging; }
    // Whether the pointer moved since the press that began the drag.
    bool hasDragMoved() const { return m_dragging && m_dragMoved; }
    bool isHeld() const { return m_held; }
    DragTarget target() const { return m_target; }
    // The pointer's place at the last press or move.
    QPoint lastPosition() const { return m_last; }
    // The hint to show for the button under the pointer and the area it belongs to; empty when none shows.
    QString hint() const { return m_hintShown ? m_hint : QString(); }
    QRect hintArea() const { return m_hintArea; }

    // A button's hint, as the user reads it in its tooltip.
    QString hintOf(ButtonId b) const;

    // The slide a drag turns (by the slide or its colour bar), if any.
    std::optional<Slide> draggedSlide() const;
    // Where the pointer puts the dragged slide: its angle, unless a frame laid it elsewhere since.
    float pointerAngle() const;
    // Lays the dragged slide at `angle` (an edge it lies near); the next move goes on from where the pointer put
    // it. With linked angles the other slide turns with it.
    void layAt(float angle);
    // The dragged slide back where the pointer puts it.
    void followPointer();

signals:
    // A press took hold of the base, a slide or a colour bar.
    void dragStarted();
    void closeClicked();
    void slideColorClicked(Slide slide);
    // The menu button was clicked with the pointer at `pos`.
    void menuClicked(QPoint pos);
    // The hint to show changed or was switched off.
    void hintChanged();

private:
    bool pressButton(ButtonId b, bool modified, QPoint pos);
    void startPressAction(ButtonId b, int step);
    bool hoverButton(ButtonId b, bool modified, bool suppress, QPoint pos);
    bool isOccluded(ButtonId b, QPoint pos) const;
    void dragTo(QPoint pos, Qt::KeyboardModifiers modifiers);
    void moveBaseConstrained(QPoint pos, Qt::KeyboardModifiers modifiers);
    void hoverPass(QPoint pos, Qt::KeyboardModifiers modifiers);
    void endPress();
    void fireReleaseActions(QPoint pos);
    void setCursor(CursorShape shape);
    void setHint(const QString& text, const QRect& area);
    void hideHint();

    InstrumentState& m_state;
    InstrumentScene& m_scene;
    StepActions& m_steps;
    CursorTable& m_cursors;
    const Options& m_options;

    bool m_held = false;
    bool m_dragging = false;
    bool m_dragMoved = false;
    bool m_justReleased = false; // the next hover pass keeps the cursor, target and hint once
    DragTarget m_target = DragTarget::None;
    QPoint m_pressPos, m_pressBase, m_last;
    QString m_hint;
    QRect m_hintArea;
    bool m_hintShown = false;
    // While the dragged slide is laid elsewhere: where the pointer put it and the other slide.
    bool m_laid = false;
    float m_pointerAngle = 0, m_otherAngle = 0;
};
