/*
 * Couples the repeat model to a single-shot timer: the model says how long to wait and whether a
 * step is due, and each timeout plans the next one until the model is stopped.
 */
#include "RepeatDriver.h"

#include "platform/Platform.h"

RepeatDriver::RepeatDriver() {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RepeatDriver::onTimeout);
}

QPoint RepeatDriver::pointer() {
    return m_placement.fromScreen(platform().cursorPos());
}

void RepeatDriver::placePointer(QPoint windowPos) {
    platform().setCursorPos(m_placement.toScreen(windowPos));
}

void RepeatDriver::armRepeat(int minIntervalMs) {
    m_model.arm(minIntervalMs, platform().milliseconds());
    schedule();
}

void RepeatDriver::stopRepeat() {
    m_model.stop();
    m_timer.stop();
}

void RepeatDriver::schedule() {
    if (m_model.isActive()) m_timer.start(std::max(1, m_model.msUntilNextStep(platform().milliseconds())));
}

void RepeatDriver::onTimeout() {
    if (m_model.takeStep(platform().milliseconds()) && m_actions) m_actions->repeatStep();
    // The step may itself stop the repeat; the timer then stays off.
    schedule();
}
