#pragma once

#include <QtGlobal>

// When a held button's action repeats, on a 32-bit millisecond clock that may wrap: the press itself steps
// once, the first repeat comes FirstDelayMs later, and from then on a step is taken whenever more than the
// action's interval has passed since the last one.
class RepeatTimer {
public:
    static constexpr int FirstDelayMs = 400;
    static constexpr int FlipIntervalMs = 300; // a 45-degree jump at most every 301 ms
    static constexpr int StepIntervalMs = 16;  // moves, turns and lengths at most every 17 ms

    // Starts repeating from a press at `now`.
    void arm(int minIntervalMs, quint32 now);
    void stop() { m_active = false; }
    bool isActive() const { return m_active; }
    int minInterval() const { return m_minInterval; }

    // Whether a step is due at `now`; a due step counts as taken.
    bool takeStep(quint32 now);
    // Milliseconds from `now` until the next step can be due; 0 when one is due already.
    int msUntilNextStep(quint32 now) const;

private:
    bool m_active = false;
    int m_minInterval = StepIntervalMs;
    quint32 m_firstAt = 0;
    // Survives from one press to the next, as a step just taken holds back the next press's first repeat too.
    quint32 m_lastStep = 0;
};
