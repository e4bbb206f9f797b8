#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

#include "core/RepeatTimer.h"
#include "core/StepActions.h"
#include "platform/WindowPlacement.h"

// Drives the repeat of a held button's action on the real clock, and moves the real pointer for the step
// actions. The timer wakes only when the next step is due, so a held button costs one wake-up per step.
class RepeatDriver : public QObject, public MotionPort {
    Q_OBJECT
public:
    RepeatDriver();

    // The actions whose held press repeats.
    void setActions(StepActions* actions) { m_actions = actions; }
    // Where the desktop and the window lie, which turns the program's positions into the pointer's.
    void setPlacement(const WindowPlacement& placement) { m_placement = placement; }
    bool isRepeating() const { return m_model.isActive(); }

    QPoint pointer() override;
    void placePointer(QPoint windowPos) override;
    void armRepeat(int minIntervalMs) override;
    void stopRepeat() override;

private:
    void onTimeout();
    void schedule();

    RepeatTimer m_model;
    QTimer m_timer;
    StepActions* m_actions = nullptr;
    WindowPlacement m_placement;
};
